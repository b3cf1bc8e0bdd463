#!/usr/bin/env bash
# The whole update cycle in a real window: builds the program, makes a small sample release (an
# application "pelvoro2", files in folders, a zip archive), writes its manifest with the program's
# generator, serves it over HTTPS on 127.0.0.1 with a throwaway CA, and runs the updater window
# against it. The updater downloads the files, expands the archive, starts the sample application
# and exits. Without a display the window runs on Xvfb and a screenshot is saved.
#   scripts/demo.sh                 the demo
#   DEMO_SCREENSHOT=out.png [DEMO_SCREENSHOT_DELAY=seconds] scripts/demo.sh
#                                   runs on Xvfb and saves a screenshot (default 2.4 s in)
#   DEMO_MINISIGN_KEY=key scripts/demo.sh
#                                   signs the manifest with this minisign secret key (needed when
#                                   the build trusts keys, MANIFEST_PUBLIC_KEYS)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
program=$root/build/velmorant_updater

source tests/ui/sample_release.sh
work=$(mktemp -d)
SERVER_PID=
cleanup() {
    [[ -n $SERVER_PID ]] && kill "$SERVER_PID" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

echo "== Sample release and throwaway CA in $work"
make_certs "$work"
make_release "$work"
# About 150 kB/s, so that the progress bars can be followed.
start_server "$work" 150000
base="https://127.0.0.1:$SERVER_PORT/app"
echo "== HTTPS server on 127.0.0.1:$SERVER_PORT (pid $SERVER_PID)"

echo "== Manifest from the generator"
mkdir -p "$work/site/pelvoro2"
if (cd "$work/site/app" && "$program" --generate --os linux --base-url "$base" \
        --output "$work/site/pelvoro2/files.json"); then
    :
else
    echo "(the generator is not available in this build; writing the manifest directly)"
    write_manifest "$work" "$base"
fi
cat "$work/site/pelvoro2/files.json"; echo

# A build that trusts signing keys (MANIFEST_PUBLIC_KEYS) wants the manifest signed: the demo
# signs it with the secret key that DEMO_MINISIGN_KEY names, as the publisher would.
trusted_keys=$(sed -n 's/^MANIFEST_PUBLIC_KEYS:STRING=//p' build/CMakeCache.txt)
if [[ -n $trusted_keys ]]; then
    if [[ -z ${DEMO_MINISIGN_KEY:-} ]]; then
        echo "this build trusts manifest keys; set DEMO_MINISIGN_KEY to the minisign secret key"
        exit 1
    fi
    echo "== Signing the manifest (minisign -Sm files.json)"
    (cd "$work/site/pelvoro2" && minisign -S -s "$DEMO_MINISIGN_KEY" -m files.json)
    cat "$work/site/pelvoro2/files.json.minisig"
fi

workdir="$work/data/Velmorant/Pelvoro - Dervo ERP"
export SSL_CERT_FILE="$work/ca.pem"
export PELVORO_MANIFEST_URL="https://127.0.0.1:$SERVER_PORT/pelvoro2/files.json"
export XDG_DATA_HOME="$work/data"

echo "== Updater window"
rc=0
if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]] && [[ -z ${DEMO_SCREENSHOT:-} ]]; then
    "$program" || rc=$?
else
    shot=${DEMO_SCREENSHOT:-$root/build/demo-screenshot.png}
    export shot program DEMO_SCREENSHOT_DELAY
    xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
        "$program" & pid=$!
        sleep "${DEMO_SCREENSHOT_DELAY:-2.4}"
        if command -v import >/dev/null; then
            import -window root "$shot" && echo "screenshot: $shot"
        fi
        wait $pid' || rc=$?
fi
echo "== Updater exit code: $rc"

echo "== Work directory"
(cd "$workdir" && find . -type f | sort)
echo "== Session log"
cat "$workdir/updater.log"
for _ in $(seq 50); do [[ -s $workdir/launched.txt ]] && break; sleep 0.1; done
echo "== Sample application"
if [[ -s $workdir/launched.txt ]]; then
    cat "$workdir/launched.txt"
else
    echo "the sample application did not start"
    exit 1
fi
exit "$rc"
