#!/usr/bin/env bash
# Runs the real program on the offscreen platform against a loopback HTTPS server.
#   e2e_updater.sh PROGRAM success   update, expand, launch the sample application, exit 0
#   e2e_updater.sh PROGRAM failure   a missing file: the log ends in "HATA: ...", the dialog shows
set -euo pipefail
program=$1
scenario=$2
source "$(dirname "$0")/sample_release.sh"

work=$(mktemp -d)
SERVER_PID=
APP_PID=
cleanup() {
    [[ -n $APP_PID ]] && kill "$APP_PID" 2>/dev/null || true
    [[ -n $SERVER_PID ]] && kill "$SERVER_PID" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [[ -f $log ]] && { echo "--- updater.log"; cat "$log"; }; exit 1; }

make_certs "$work"
make_release "$work"
start_server "$work"
base="https://127.0.0.1:$SERVER_PORT/app"
if [[ $scenario == failure ]]; then
    write_manifest "$work" "$base" "eksik.dat"
else
    write_manifest "$work" "$base"
fi

workdir="$work/data/Velmorant/Pelvoro - Dervo ERP"
log="$workdir/updater.log"
export SSL_CERT_FILE="$work/ca.pem"
export PELVORO_MANIFEST_URL="https://127.0.0.1:$SERVER_PORT/pelvoro2/files.json"
export XDG_DATA_HOME="$work/data"
export QT_QPA_PLATFORM=offscreen
export QT_LOGGING_RULES="pelvoro.ui.info=true"

"$program" > "$work/out.txt" 2>&1 &
APP_PID=$!

if [[ $scenario == success ]]; then
    rc=0
    for _ in $(seq 400); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$APP_PID" 2>/dev/null && fail "the program did not end within 40 s"
    wait "$APP_PID" || rc=$?
    APP_PID=
    [[ $rc -eq 0 ]] || fail "exit code $rc"
    for f in pelvoro2 bin/core.dat "docs/kılavuz/okuyun.txt" paket.zip veri/müşteriler.csv \
        veri/rapor.bin; do
        [[ -f "$workdir/$f" ]] || fail "missing $f"
    done
    cmp -s "$workdir/bin/core.dat" "$work/site/app/bin/core.dat" || fail "core.dat differs"
    cmp -s "$workdir/veri/rapor.bin" "$work/zip/veri/rapor.bin" || fail "archive content differs"
    for _ in $(seq 50); do [[ -s $workdir/launched.txt ]] && break; sleep 0.1; done
    grep -q "pelvoro2 started in $workdir" "$workdir/launched.txt" ||
        fail "sample application not started"
    grep -q "Güncelleme tamamlandı! Başlatılıyor..." "$log" || fail "no completion line in the log"
    grep -q "HATA" "$log" && fail "an error was logged"
    echo "success run: exit 0, files in place, archive expanded, application started"
else
    for _ in $(seq 300); do
        grep -q "error dialog shown" "$work/out.txt" 2>/dev/null && break
        kill -0 "$APP_PID" 2>/dev/null || fail "the program ended instead of showing the dialog"
        sleep 0.1
    done
    grep -q "error dialog shown" "$work/out.txt" || fail "no error dialog within 30 s"
    sleep 0.5
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended while the dialog was open"
    hata=$(tail -n 2 "$log" | head -n 1)
    error=$(tail -n 1 "$log")
    [[ $hata == *"] HATA: "*"eksik.dat"* ]] || fail "the log does not end with the failure: $hata"
    [[ $error == *"] Error: ${hata#*HATA: }" ]] || fail "no error status after the failure: $error"
    # The files before the missing one are in place.
    [[ -f "$workdir/bin/core.dat" ]] || fail "files before the failure missing"
    [[ -f "$workdir/launched.txt" ]] && fail "the application was started despite the failure"
    echo "failure run: HATA logged, dialog shown, process waiting for ÇIKIŞ"
fi
