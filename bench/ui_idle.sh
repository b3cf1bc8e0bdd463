#!/usr/bin/env bash
# CPU use of the idle animated updater window against a bare Qt window with one label, on the
# offscreen platform and under Xvfb, and the time from process start to the first frame.
#   bench/ui_idle.sh [SECONDS]     (default 20 s per measurement; the machine should be quiet)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target ui_idle_bench velmorant_updater >/dev/null
bench=build/bench/ui_idle/ui_idle_bench

value() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
ratio() {
    python3 -c "import sys; a, b = map(float, sys.argv[1:]); print(f'{a / b:.1f}' if b > 0 else 'n/a')" \
        "$1" "$2"
}

echo "== CPU-seconds per wall-second over ${seconds} s"
declare -A cpu
for platform in offscreen xcb; do
    for mode in animated label; do
        if [[ $platform == offscreen ]]; then
            line=$(QT_QPA_PLATFORM=offscreen "$bench" "$mode" "$seconds" 2>/dev/null)
            xvfb_cpu=""
        else
            display=:$((90 + RANDOM % 9))
            Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
            xvfb_pid=$!
            sleep 1
            before=$(awk '{print $14 + $15}' "/proc/$xvfb_pid/stat")
            line=$(DISPLAY=$display QT_QPA_PLATFORM=xcb "$bench" "$mode" "$seconds" 2>/dev/null)
            after=$(awk '{print $14 + $15}' "/proc/$xvfb_pid/stat")
            kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true
            ticks=$(getconf CLK_TCK)
            xvfb_cpu=$(python3 -c \
                "print(f'{($after - $before) / $ticks / ($seconds + 3):.4f}')")
        fi
        cpu[$platform.$mode]=$(echo "$line" | value cpu_s_per_s)
        printf '%-9s %-8s %s%s\n' "$platform" "$mode" "$line" \
            "${xvfb_cpu:+  (Xvfb server: $xvfb_cpu CPU-s/s, includes warm-up)}"
    done
    echo "$platform: animated / label = $(ratio "${cpu[$platform.animated]}" "${cpu[$platform.label]}")"
done

# The window mode loads the platform's trusted roots before the window starts; with SSL_CERT_FILE
# and SSL_CERT_DIR set to the whole system store that parsing is a large share of the time, so the
# second series limits the roots to one small file to show the window's own share.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
first_frames() {
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
    for run in 1 2 3 4 5; do
        start=$(date +%s%3N)
        env "$@" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="pelvoro.engine.info=true" \
            XDG_DATA_HOME=$work PELVORO_MANIFEST_URL=https://127.0.0.1:9/pelvoro2/files.json \
            timeout 3 build/velmorant_updater > "$work/out.txt" 2>&1 || true
        at=$(sed -n 's/.*first frame at \([0-9]*\) ms since epoch.*/\1/p' "$work/out.txt")
        cpu=$(sed -n 's/.* \([0-9]*\) ms CPU.*/\1/p' "$work/out.txt")
        echo "run $run: $((at - start)) ms wall, $cpu ms CPU of the process"
    done
}
echo "== Time from process start to first frame (velmorant_updater, offscreen)"
echo "-- trusted roots as in this environment (SSL_CERT_FILE=${SSL_CERT_FILE:-unset}," \
    "SSL_CERT_DIR=${SSL_CERT_DIR:-unset})"
first_frames
echo "-- trusted roots limited to one small file"
first_frames -u SSL_CERT_DIR SSL_CERT_FILE="$PWD/assets/trusted-certs/lets-encrypt-r3.pem"
