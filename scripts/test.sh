#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the Linux build, the same
# libraries and tests under AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz corpora,
# and the Windows host, the Windows code and the Windows program under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --windows

# Qt for Windows (built once per machine, for the Windows program's tests at the end) builds in
# the background at the lowest priority: the Linux builds keep the processors they need, and Qt
# takes what the tests leave idle while they wait on their servers and programs.
qt_log=$(mktemp)
# Its own process group (job control on while it starts), so that a failed run ends the whole
# build; an ended build resumes at its first unfinished step next time. Not its own session:
# the kernel would give a new session a fair share of the processors whatever its niceness.
set -m
nice -n 19 bash scripts/build-qt-windows.sh >"$qt_log" 2>&1 &
qt_pid=$!
set +m
trap 'kill -- -$qt_pid 2>/dev/null || true; rm -f "$qt_log"' EXIT

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== format =="
# The repo's .clang-format holds for every C++ file (Debian's clang-format 14).
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "== build and test =="
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== sanitizers =="
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== Qt for Windows =="
if ! wait $qt_pid; then
    tail -n 60 "$qt_log"
    exit 1
fi
tail -n 2 "$qt_log"

echo "== Windows host and Windows code, under Wine =="
bash scripts/test-windows.sh
