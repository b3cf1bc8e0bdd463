#!/usr/bin/env bash
# Runs each fuzz target under libFuzzer (clang, ASan, UBSan) for a set time, starting from the seed
# corpus in tests/data/fuzz/<target>. New crashers land in the work folder; keep the ones you fix as
# regression inputs in tests/data/fuzz/<target>/.
#   bench/fuzz.sh [seconds per target] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFUZZ_WITH_LIBFUZZER=ON -DSANITIZE=ON -DBUILD_TESTING=OFF >/dev/null
targets=("$@")
if ((${#targets[@]} == 0)); then
    mapfile -t targets < <(sed -n 's/^add_fuzz_target(\([a-z_]*\) CORPUS.*/\1/p' fuzz/CMakeLists.txt)
fi
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

work=${FUZZ_WORK:-/tmp/velmorant-fuzz}
for target in "${targets[@]}"; do
    corpus=$(sed -n "s/^add_fuzz_target($target CORPUS \([a-z_]*\).*/\1/p" fuzz/CMakeLists.txt)
    mkdir -p "$work/$target/corpus"
    cp -n tests/data/fuzz/"$corpus"/* "$work/$target/corpus/" 2>/dev/null || true
    dict=fuzz/$target.dict
    echo "== $target: ${seconds}s =="
    (cd "$work/$target" && "$OLDPWD/build-fuzz/fuzz/$target" -max_total_time="$seconds" \
        -max_len=4096 ${dict:+$( [[ -f "$OLDPWD/$dict" ]] && echo "-dict=$OLDPWD/$dict")} corpus \
        2>&1 | tail -n 3) || echo "$target: finding, see $work/$target"
done
