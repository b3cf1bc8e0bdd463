#!/usr/bin/env bash
# Builds the program and runs the generator on a small sample release.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

release=$(mktemp -d)
trap 'rm -rf "$release"' EXIT
mkdir -p "$release/bin" "$release/docs/kılavuz"
printf 'app' > "$release/pelvoro2.exe"
head -c 3000 /dev/urandom > "$release/bin/core.dll"
printf 'Kullanım kılavuzu\n' > "$release/docs/kılavuz/okuyun.txt"
printf 'log' > "$release/debug.log"
(cd "$release" && "$OLDPWD/build/velmorant_updater" --generate --ignore '*.log' --output out/files.json)
cat "$release/out/files.json"; echo
