#!/usr/bin/env bash
# The Windows program end to end under Wine, against the loopback HTTPS test server:
#   program_e2e.sh CASE
# CASE: success, failure, expansion-failure, generator, window, turkish-profile, long-path,
# held-open, running-target, two-instances. Runs inside scripts/test-windows.sh's Xvfb session (WINEPREFIX and
# the Wine settings come from there). Needs PELVORO_WINDOWS_PROGRAM (the .exe),
# PELVORO_WINDOWS_HELPERS (the folder with the helper programs) and, for the generator and window
# cases, PELVORO_LINUX_PROGRAM.
set -euo pipefail
case_name=$1
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
exe=$PELVORO_WINDOWS_PROGRAM
helpers=$PELVORO_WINDOWS_HELPERS
title="Pelvoro - Dervo ERP"
source "$root/tests/ui/sample_release.sh"
# scripts/test.sh runs the Linux tests offscreen; the Windows program uses Qt's windows platform
# (the host adopts its view), and the Linux program here draws on the Xvfb screen.
unset QT_QPA_PLATFORM

work=$(mktemp -d)
SERVER_PID=
APP_PID=
SECOND_PID=
SAVED_APPDATA=
cleanup() {
    [[ -n $APP_PID ]] && kill "$APP_PID" 2>/dev/null || true
    [[ -n $SECOND_PID ]] && kill "$SECOND_PID" 2>/dev/null || true
    [[ -n $SERVER_PID ]] && kill "$SERVER_PID" 2>/dev/null || true
    [[ -n $SAVED_APPDATA ]] && set_appdata "$SAVED_APPDATA" || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL ($case_name): $*"
    [[ -n ${log:-} && -f ${log:-} ]] && { echo "--- updater.log"; cat "$log"; }
    [[ -f $work/err.txt ]] && { echo "--- program's standard error"; tail -n 20 "$work/err.txt"; }
    exit 1
}

# A Unix path as Windows programs under Wine name it (drive Z: is the Unix root).
zpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }
# A C:\ path of the prefix as a Unix path.
upath() { local p=${1#C:\\}; printf '%s/drive_c/%s' "$WINEPREFIX" "${p//\\//}"; }

shell_folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
set_appdata() {
    wine64 reg add "$shell_folders" /v AppData /t REG_EXPAND_SZ /d "$1" /f >/dev/null 2>&1
}
# Points the user's RoamingAppData folder somewhere else for this case (folder redirection, as a
# domain policy or a profile with another name does), and puts it back afterwards.
redirect_appdata() {
    SAVED_APPDATA=$(wine64 reg query "$shell_folders" /v AppData 2>/dev/null |
        sed -n 's/.*REG_EXPAND_SZ[[:space:]]*//p' | tr -d '\r')
    [[ -n $SAVED_APPDATA ]] || fail "cannot read the AppData shell folder"
    # The folder exists, as a user's profile folder does.
    mkdir -p "$(upath "$1")"
    set_appdata "$1"
}

user=$(ls "$WINEPREFIX/drive_c/users" | grep -v -x Public | head -n 1)
roaming="C:\\users\\$user\\AppData\\Roaming"
win_workdir() { printf '%s\\Velmorant\\Pelvoro - Dervo ERP' "$1"; }

# The sample release for Windows: the application (the launch recorder), files in folders with
# Turkish names, and an archive in a folder whose name holds what a command line could misread.
archive_dir="arşiv [1] 'a' ‘b’ “c” \`d\` \$e; f"
archive_name="paket [x] 'y' ’z’ \`w.zip"
make_windows_release() {
    local app=$work/site/app
    mkdir -p "$app/bin" "$app/docs/kılavuz" "$app/$archive_dir" "$work/zip/veri"
    cp "$helpers/launch_recorder_win.exe" "$app/pelvoro2.exe"
    head -c 200000 /dev/urandom >"$app/bin/core.dat"
    printf 'Kullanım kılavuzu\n' >"$app/docs/kılavuz/okuyun.txt"
    printf 'müşteri listesi\n' >"$work/zip/veri/müşteriler.csv"
    (cd "$work/zip" && zip -qr "$app/$archive_dir/$archive_name" veri)
}
# The manifest for the OS label "windows", file URLs percent-encoded; EXTRA adds a missing file.
write_windows_manifest() {
    python3 - "$work/site" "https://127.0.0.1:$SERVER_PORT/app" "${1:-}" <<'PY'
import json, os, sys, urllib.parse
site, base, extra = sys.argv[1], sys.argv[2], sys.argv[3]
app = os.path.join(site, "app")
files = []
for folder, _, names in sorted(os.walk(app)):
    for name in sorted(names):
        rel = os.path.relpath(folder, app)
        rel = "" if rel == "." else rel
        url = base + "/" + urllib.parse.quote("/".join(p for p in (rel, name) if p))
        files.append({"name": name, "fileSize": os.path.getsize(os.path.join(folder, name)),
                      "path": rel, "url": url})
if extra:
    files.append({"name": extra, "fileSize": 10, "path": "", "url": base + "/" + extra})
os.makedirs(os.path.join(site, "pelvoro2"), exist_ok=True)
with open(os.path.join(site, "pelvoro2", "files.json"), "w") as f:
    json.dump({"osFileList": [{"os": "windows", "fileList": files, "runCommands": []}]}, f,
              ensure_ascii=False, indent=2)
PY
}

# The same release for the OS label "linux" too, for the Linux program beside the Windows one.
add_linux_entry() {
    python3 - "$work/site/pelvoro2/files.json" <<'PY'
import json, sys
path = sys.argv[1]
manifest = json.load(open(path, encoding="utf-8"))
entry = dict(manifest["osFileList"][0], os="linux")
manifest["osFileList"].append(entry)
json.dump(manifest, open(path, "w", encoding="utf-8"), ensure_ascii=False, indent=2)
PY
}

serve() {
    make_certs "$work"
    # The throwaway CA goes into the user's trusted roots, as an administrator would add a
    # company CA; the program reads the system roots through Qt's OpenSSL backend.
    wine64 "$helpers/trust_root.exe" "$(zpath "$work/ca.pem")" || fail "cannot trust the test CA"
    start_server "$work" "${1:-}"
    [[ -n ${SERVER_PORT:-} ]] || fail "the HTTPS server did not start"
}

# Starts the program in the background with the test environment; sets APP_PID.
start_program() {
    : >"$work/ps-record.txt"
    PELVORO_MANIFEST_URL="https://127.0.0.1:$SERVER_PORT/pelvoro2/files.json" \
    WINEPATH="$(zpath "$helpers/powershell-stand-in")" \
    PELVORO_TEST_POWERSHELL_RECORD="$(zpath "$work/ps-record.txt")" \
    PELVORO_TEST_POWERSHELL_EXPAND_FROM="$(zpath "$work/zip")" \
    QT_FORCE_STDERR_LOGGING=1 QT_LOGGING_RULES="pelvoro.ui.info=true" \
        wine64 "$exe" "$@" >"$work/out.txt" 2>"$work/err.txt" &
    APP_PID=$!
}
# Waits up to $1 seconds for the program to end; sets rc.
wait_program() {
    local limit=$(($1 * 10))
    for ((i = 0; i < limit; i++)); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$APP_PID" 2>/dev/null && fail "the program did not end within $1 s"
    rc=0
    wait "$APP_PID" || rc=$?
    APP_PID=
}
wait_for_text() { # file text seconds
    for ((i = 0; i < $3 * 10; i++)); do
        grep -qF -- "$2" "$1" 2>/dev/null && return 0
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.1
    done
    grep -qF -- "$2" "$1" 2>/dev/null
}

# A full update run into the work directory under `base` (a C:\ path); checks files, log, launch.
run_update() {
    local base=$1
    wdir=$(win_workdir "$base")
    udir=$(upath "$wdir")
    log=$udir/updater.log
    rm -rf "$udir"
    start_program
    wait_program 90
    [[ $rc -eq 0 ]] || fail "exit code $rc"
    check_installed
}
check_installed() {
    check_files
    check_launch
}
# What the run put in the work directory and logged up to the launch.
check_files() {
    for f in pelvoro2.exe bin/core.dat "docs/kılavuz/okuyun.txt" "$archive_dir/$archive_name"; do
        cmp -s "$udir/$f" "$work/site/app/$f" || fail "$f missing or different in $udir"
    done
    cmp -s "$udir/$archive_dir/veri/müşteriler.csv" "$work/zip/veri/müşteriler.csv" ||
        fail "the archive's content is not in $archive_dir"
    grep -qF "  |  OS: windows" "$log" || fail "no session header with OS: windows"
    grep -qxF "WorkDir: $wdir" "$log" || fail "no WorkDir line for $wdir"
    grep -qF "] Başlatılıyor: $wdir\\pelvoro2.exe" "$log" || fail "no Başlatılıyor line"
    grep -qE '\] Argümanlar: $' "$log" || fail "no empty Argümanlar line"
    check_expansion_command "$wdir\\$archive_dir\\$archive_name" "$wdir\\$archive_dir"
}
# The application started detached, in the work directory, and the run ended well.
check_launch() {
    grep -qF "] Uygulama başlatıldı." "$log" || fail "no Uygulama başlatıldı line"
    grep -qF "] Güncelleme tamamlandı! Başlatılıyor..." "$log" || fail "no completion line"
    # Only the failure a case expects (expected_failure) may be in the log.
    local failures
    failures=$(grep -F "] HATA" "$log" || true)
    [[ -n ${expected_failure:-} ]] &&
        failures=$(grep -vF "] HATA: Exception: $expected_failure" <<<"$failures" || true)
    [[ -z $failures ]] || fail "an error was logged: $failures"
    for _ in $(seq 100); do grep -q '^stdin=' "$udir/launched.txt" 2>/dev/null && break; sleep 0.1; done
    grep -qxF "longcwd=$wdir" "$udir/launched.txt" || fail "the application did not start in $wdir"
    # A working folder too long for CreateProcess is given in its short form, the same folder.
    local cwd
    cwd=$(sed -n 's/^cwd=//p' "$udir/launched.txt" | head -n 1)
    if ((${#wdir} <= 258)); then
        [[ $cwd == "$wdir" ]] || fail "the application's working folder is $cwd, not $wdir"
    else
        ((${#cwd} <= 258)) || fail "a working folder too long for Windows was given: $cwd"
    fi
    # No standard handle of the application may be one of the updater's (files here): each is
    # none or the NUL device.
    grep -qxE "stdin=(none|nul) stdout=(none|nul) stderr=(none|nul)" "$udir/launched.txt" ||
        fail "the application is not detached from the updater's streams: $(grep '^stdin=' "$udir/launched.txt")"
    grep -q '^arg=' "$udir/launched.txt" && fail "the application got arguments"
    return 0
}

# The recorded PowerShell call: -Command, then a text that makes the destination folder from a
# single-quoted literal equal to the given folder, and in which Expand-Archive reads the archive
# through -LiteralPath and the destination as a single-quoted literal whose wildcard characters
# are escaped with a backquote.
check_expansion_command() {
    python3 - "$work/ps-record.txt" "$1" "$2" <<'PY' || fail "expansion command: see above"
import re, sys
record, archive, destination = sys.argv[1], sys.argv[2], sys.argv[3]
calls, args = [], []
for line in open(record, encoding="utf-8").read().split("\n"):
    if line.startswith("arg="):
        args.append(line[4:])
    elif line == "end":
        calls.append(args)
        args = []
if len(calls) != 1:
    sys.exit(f"{len(calls)} PowerShell calls recorded, expected 1")
args = calls[0]
if "-Command" not in args or args.index("-Command") != len(args) - 2:
    sys.exit(f"-Command and one command text expected: {args}")
text = args[-1]
QUOTES = "'\u2018\u2019\u201a\u201b"
def literal_after(marker):
    """The single-quoted literal right after `marker`, unquoted as PowerShell reads it."""
    at = text.find(marker)
    if at < 0:
        sys.exit(f"no {marker} in: {text}")
    i = at + len(marker)
    if text[i] not in QUOTES:
        sys.exit(f"{marker} is not followed by a single-quoted literal: {text}")
    value, i = "", i + 1
    while True:
        if i >= len(text):
            sys.exit(f"unterminated literal after {marker}: {text}")
        c = text[i]
        if c in QUOTES:
            if i + 1 < len(text) and text[i + 1] in QUOTES:
                value += c
                i += 2
                continue
            return value
        value += c
        i += 1
if "Expand-Archive" not in text or "-Force" not in text:
    sys.exit(f"not an Expand-Archive call with -Force: {text}")
if not text.startswith("$ErrorActionPreference = 'Stop'; "):
    sys.exit(f"errors do not stop the command: {text}")
escaped = re.sub(r"([`*?\[\]])", r"`\1", destination)
got = (literal_after("[System.IO.Directory]::CreateDirectory("), literal_after("-LiteralPath "),
       literal_after("-DestinationPath "))
if got != (destination, archive, escaped):
    sys.exit(f"paths differ:\n  got      {got}\n  expected {(destination, archive, escaped)}")
print("expansion command:", text)
PY
}

# The error dialog is up: the log ends with the failure; Return on the focused ÇIKIŞ ends the
# process with exit code 1. (Qt's messages do not reach standard error from this windowed
# program under Wine, so the dialog is known by what it does: Return is pressed, a bounded
# number of times while the dialog may still be on its way, until the process ends.)
expect_dialog_and_exit() {
    wait_for_text "$log" "] HATA: " 60 || fail "no HATA line within 60 s"
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended without waiting for ÇIKIŞ"
    for _ in $(seq 10); do
        sleep 1
        kill -0 "$APP_PID" 2>/dev/null || break
        wine64 "$helpers/window_probe.exe" "$title" press-return >/dev/null 2>&1 || true
    done
    wait_program 20
    [[ $rc -eq 1 ]] || fail "ÇIKIŞ gave exit code $rc, expected 1"
}

case $case_name in
success)
    make_windows_release
    serve
    write_windows_manifest
    run_update "$roaming"
    echo "success: exit 0, files in $wdir, log with OS: windows, application started detached"
    ;;
turkish-profile)
    make_windows_release
    serve
    write_windows_manifest
    redirect_appdata "C:\\users\\Çağrı Işıkoğlu\\AppData\\Roaming"
    run_update "C:\\users\\Çağrı Işıkoğlu\\AppData\\Roaming"
    echo "turkish-profile: the update run works in $wdir"
    ;;
long-path)
    make_windows_release
    serve
    write_windows_manifest
    # RoamingAppData 240 characters deep, within what Windows (and Wine) keep for a known folder;
    # the work directory below it is longer than 260, and its files longer still.
    deep="C:\\uzun"
    for i in 1 2 3 4; do deep+="\\klasör $i $(printf 'x%.0s' $(seq 45))"; done
    deep+="\\klasör 5 "
    while ((${#deep} < 240)); do deep+="x"; done
    redirect_appdata "$deep"
    wdir=$(win_workdir "$deep"); udir=$(upath "$wdir"); log=$udir/updater.log
    (( ${#wdir} > 260 )) || fail "the work directory is only ${#wdir} characters long"
    rm -rf "$udir"
    start_program
    for _ in $(seq 900); do
        grep -qE "\] (Uygulama başlatıldı\.|HATA: )" "$log" 2>/dev/null && break
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.1
    done
    check_files
    if grep -qF "] Uygulama başlatıldı." "$log"; then
        wait_program 30
        [[ $rc -eq 0 ]] || fail "exit code $rc"
        check_launch
        echo "long-path: the update run works in a work directory of ${#wdir} characters"
    else
        # Wine 8 starts no program whose long path is over 260 characters, through any of its
        # forms (docs/windows.md); on Windows the branch above is taken. Everything up to the
        # launch has been checked; the only failure may be the launch itself, right after
        # the line that names the program.
        grep -A 2 -F "] Argümanlar: " "$log" | grep -qF "] HATA: " ||
            fail "the run did not fail at the launch"
        [[ $(grep -cF "] HATA: " "$log") -eq 1 ]] || fail "more than one failure was logged"
        expect_dialog_and_exit
        echo "long-path: every file of the run in a work directory of ${#wdir} characters;" \
            "the launch of the program, $((${#wdir} + 13)) characters deep, fails under Wine 8"
    fi
    ;;
failure)
    make_windows_release
    serve
    write_windows_manifest "eksik.dat"
    wdir=$(win_workdir "$roaming"); udir=$(upath "$wdir"); log=$udir/updater.log
    rm -rf "$udir"
    start_program
    expect_dialog_and_exit
    grep -qF "] HATA: " "$log" || fail "no HATA line"
    tail -n 2 "$log" | head -n 1 | grep -qF "eksik.dat" || fail "the log does not end with the failure"
    [[ -f $udir/launched.txt ]] && fail "the application was started despite the failure"
    echo "failure: HATA logged, error dialog shown, ÇIKIŞ ended the process with exit code 1"
    ;;
expansion-failure)
    make_windows_release
    serve
    write_windows_manifest
    wdir=$(win_workdir "$roaming"); udir=$(upath "$wdir"); log=$udir/updater.log
    rm -rf "$udir"
    stderr_text="Expand-Archive : The archive file is not a valid zip archive."
    PELVORO_TEST_POWERSHELL_EXIT=1 PELVORO_TEST_POWERSHELL_STDERR="$stderr_text" start_program
    expect_dialog_and_exit
    grep -qF "] HATA: Exception: Zip açma başarısız: $stderr_text" "$log" ||
        fail "no 'Zip açma başarısız' line with PowerShell's error text"
    check_expansion_command "$wdir\\$archive_dir\\$archive_name" "$wdir\\$archive_dir"
    echo "expansion-failure: PowerShell's exit code 1 and error text end the run; ÇIKIŞ → 1"
    ;;
held-open)
    make_windows_release
    serve
    write_windows_manifest
    run_update "$roaming"
    # A new core.dat of another size; the old one is held open without delete sharing, as another
    # program reading it would, and let go once the updater has begun to wait for it.
    head -c 300000 /dev/urandom >"$work/site/app/bin/core.dat"
    write_windows_manifest
    wine64 "$helpers/hold_open.exe" "$(zpath "$udir/bin/core.dat")" 60000 \
        "$(zpath "$work/release")" >"$work/hold.txt" &
    holder=$!
    for _ in $(seq 100); do grep -q held "$work/hold.txt" && break; sleep 0.1; done
    grep -q held "$work/hold.txt" || fail "the file could not be held open"
    start_program
    waiting="] Dosya kullanımda, bekleniyor: $wdir/bin/core.dat"
    wait_for_text "$log" "$waiting" 60 || { touch "$work/release"; fail "no line about waiting for the file in use"; }
    touch "$work/release"
    wait_program 90
    wait "$holder" || true
    grep -q released "$work/hold.txt" || fail "the holder did not let go of the file"
    [[ $rc -eq 0 ]] || fail "exit code $rc"
    cmp -s "$udir/bin/core.dat" "$work/site/app/bin/core.dat" || fail "core.dat not replaced"
    grep -qF "] Dosya serbest kaldı, yerine konuldu: $wdir/bin/core.dat" "$log" ||
        fail "no line about the file being replaced after the wait"
    echo "held-open: waited for the file held open, then replaced it"
    ;;
running-target)
    make_windows_release
    serve
    write_windows_manifest
    wdir=$(win_workdir "$roaming"); udir=$(upath "$wdir"); log=$udir/updater.log
    rm -rf "$udir"
    # The first run starts the application, which stays open for 25 s.
    PELVORO_TEST_APP_STAY_MS=25000 start_program
    wait_program 90
    [[ $rc -eq 0 ]] || fail "first run: exit code $rc"
    grep -q '^started' "$udir/launched.txt" || fail "first run: the application did not start"
    # A new version of the application while it is still running.
    printf 'new version padding' >>"$work/site/app/pelvoro2.exe"
    write_windows_manifest
    start_program
    wait_program 90
    [[ $rc -eq 0 ]] || fail "second run: exit code $rc"
    cmp -s "$udir/pelvoro2.exe" "$work/site/app/pelvoro2.exe" || fail "pelvoro2.exe not replaced"
    [[ -f $udir/pelvoro2.exe.old ]] || fail "the old pelvoro2.exe was not moved aside"
    grep -qF "] Dosya kullanımda, bekleniyor: $wdir/pelvoro2.exe" "$log" ||
        fail "no line about waiting for the running program's file"
    grep -qE "\] Dosya [0-9.]+ sn sonra hâlâ kullanımda; eskisi kenara alındı: .*pelvoro2\.exe → .*pelvoro2\.exe\.old$" "$log" ||
        fail "no line about moving the old file aside"
    grep -qF "] Yeni dosya yerine konuldu: $wdir/pelvoro2.exe" "$log" || fail "no line about the new file"
    [[ $(grep -c '^started' "$udir/launched.txt") -eq 2 ]] || fail "the new version did not start"
    echo "running-target: the running program's file moved aside, the new one started"
    ;;
two-instances)
    make_windows_release
    # About 50 kB/s: the first run is still downloading for some 15 s when the second starts.
    serve 50000
    write_windows_manifest
    wdir=$(win_workdir "$roaming"); udir=$(upath "$wdir"); log=$udir/updater.log
    rm -rf "$udir"
    start_program
    first=$APP_PID
    wait_for_text "$log" "] İndiriliyor: pelvoro2.exe" 60 || fail "the first run did not begin"
    # The second finds the work directory locked: its error dialog, nothing logged, nothing
    # touched. Its dialog is the only window of that title once the first run has ended.
    start_program
    SECOND_PID=$APP_PID
    APP_PID=$first
    wait_program 90
    [[ $rc -eq 0 ]] || fail "the first run: exit code $rc"
    APP_PID=$SECOND_PID
    SECOND_PID=
    expect_dialog_and_exit
    # The second wrote its session's header and stopped at the lock, with the reason in the log:
    # one run fetched the manifest, one completed.
    expected_failure="Bu çalışma klasöründe başka bir güncelleyici çalışıyor: $wdir"
    grep -qF "] HATA: Exception: $expected_failure" "$log" || fail "no line about the other updater"
    [[ $(grep -c "^Session: " "$log") -eq 2 ]] || fail "the second updater did not start its session"
    [[ $(grep -cF "] Yapılandırma alınıyor..." "$log") -eq 1 ]] ||
        fail "the second updater went past the lock"
    [[ $(grep -cF "] Güncelleme tamamlandı! Başlatılıyor..." "$log") -eq 1 ]] ||
        fail "not exactly one run completed"
    check_installed
    echo "two-instances: the second updater refused the locked work directory; the first completed"
    ;;
generator)
    [[ -x ${PELVORO_LINUX_PROGRAM:-} ]] || fail "PELVORO_LINUX_PROGRAM is needed for this case"
    make_windows_release
    tree=$work/site/app
    printf 'yoksay\n' >"$tree/notlar.tmp"
    args=(--generate --os windows --base-url "https://downloads.example.com/app" --ignore "*.tmp"
          --output ../files.json)
    (cd "$tree" && "$PELVORO_LINUX_PROGRAM" "${args[@]}" >"$work/linux-out.txt" 2>&1) ||
        fail "the Linux generator failed"
    mv "$work/site/files.json" "$work/linux.json"
    (cd "$tree" && wine64 "$exe" "${args[@]}" >"$work/windows-out.txt" 2>"$work/err.txt") ||
        fail "the Windows generator failed"
    mv "$work/site/files.json" "$work/windows.json"
    # The same text but for the line ends, and the root folder in each platform's own spelling.
    linux_root="  Root dir : $tree"
    grep -qxF "$linux_root" "$work/linux-out.txt" || fail "unexpected Linux root line"
    tr -d '\r' <"$work/windows-out.txt" |
        python3 -c 'import sys
tree, zroot = sys.argv[1], "  Root dir : Z:"
for line in sys.stdin:
    if line.startswith(zroot) and line[len(zroot):].rstrip("\n").replace("\\", "/") == tree:
        line = "  Root dir : " + tree + "\n"
    sys.stdout.write(line)' "$tree" >"$work/windows-out.lf"
    diff -u "$work/linux-out.txt" "$work/windows-out.lf" || fail "the console text differs"
    [[ -s $work/windows.json ]] || fail "no manifest written"
    cmp "$work/linux.json" "$work/windows.json" || fail "the manifests differ"
    echo "generator: same console text ($(wc -l <"$work/linux-out.txt") lines), byte-identical manifest"
    ;;
window)
    [[ -x ${PELVORO_LINUX_PROGRAM:-} ]] || fail "PELVORO_LINUX_PROGRAM is needed for this case"
    make_windows_release
    # About 150 kB/s: the window stays up through the screenshot.
    serve 150000
    write_windows_manifest
    add_linux_entry
    wdir=$(win_workdir "$roaming"); udir=$(upath "$wdir"); log=$udir/updater.log
    rm -rf "$udir"
    start_program
    geometry=$(wine64 "$helpers/window_probe.exe" "$title" info | tr -d '\r') ||
        fail "the window did not show"
    sleep 2.4
    import -window root "$work/windows-root.png"
    wait_program 90
    [[ $rc -eq 0 ]] || fail "exit code $rc"
    read -r wx wy ww wh <<<"$(sed -E 's/.*window=([0-9-]+),([0-9-]+),([0-9]+),([0-9]+).*/\1 \2 \3 \4/' <<<"$geometry")"
    read -r cx cy cw ch <<<"$(sed -E 's/.*client=([0-9-]+),([0-9-]+),([0-9]+),([0-9]+).*/\1 \2 \3 \4/' <<<"$geometry")"
    [[ "$ww"x"$wh" == 1280x720 ]] || fail "the Windows window is ${ww}x${wh}, expected 1280x720"
    /usr/bin/convert "$work/windows-root.png" -crop "${ww}x${wh}+${wx}+${wy}" +repage \
        "$work/windows-window.png"
    /usr/bin/convert "$work/windows-root.png" -crop "${cw}x${ch}+${cx}+${cy}" +repage \
        "$work/windows-client.ppm"
    [[ -n ${PELVORO_SCREENSHOT_DIR:-} ]] && cp "$work/windows-window.png" "$PELVORO_SCREENSHOT_DIR/"

    # The Linux program on the same screen, against the same server.
    SSL_CERT_FILE="$work/ca.pem" XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=xcb \
    PELVORO_MANIFEST_URL="https://127.0.0.1:$SERVER_PORT/pelvoro2/files.json" \
        "$PELVORO_LINUX_PROGRAM" >"$work/linux-out.txt" 2>&1 &
    APP_PID=$!
    for _ in $(seq 200); do
        xwininfo -name "$title" >"$work/xwininfo.txt" 2>/dev/null && break
        sleep 0.1
    done
    grep -q "Map State: IsViewable" "$work/xwininfo.txt" || sleep 0.5
    xwininfo -name "$title" >"$work/xwininfo.txt" || fail "no Linux window titled $title"
    sleep 2.4
    import -window root "$work/linux-root.png"
    xprop -name "$title" _NET_WM_NAME | grep -qF "= \"$title\"" || fail "Linux window title differs"
    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=
    lx=$(sed -n 's/.*Absolute upper-left X: *//p' "$work/xwininfo.txt")
    ly=$(sed -n 's/.*Absolute upper-left Y: *//p' "$work/xwininfo.txt")
    lw=$(sed -n 's/.*Width: *//p' "$work/xwininfo.txt")
    lh=$(sed -n 's/.*Height: *//p' "$work/xwininfo.txt")
    [[ "$lw"x"$lh" == 1280x720 ]] || fail "the Linux window is ${lw}x${lh}, expected 1280x720"
    /usr/bin/convert "$work/linux-root.png" -crop "${lw}x${lh}+${lx}+${ly}" +repage \
        "$work/linux-client.ppm"
    [[ -n ${PELVORO_SCREENSHOT_DIR:-} ]] &&
        /usr/bin/convert "$work/linux-client.ppm" "$PELVORO_SCREENSHOT_DIR/linux-window.png"
    python3 "$here/compare_windows.py" "$work/windows-client.ppm" "$work/linux-client.ppm" ||
        fail "the Windows window does not look like the Linux one"
    echo "window: title \"$title\", 1280x720 on both, same background, card and colours"
    ;;
*)
    fail "unknown case"
    ;;
esac
