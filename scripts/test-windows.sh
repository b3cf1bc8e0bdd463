#!/usr/bin/env bash
# Builds the Windows program (scripts/build-windows.sh), cross-builds the Windows host's and the
# Windows code's tests with MinGW-w64 and runs them and the program's end-to-end cases under Wine,
# headless, in one Xvfb session. Called at the end of scripts/test.sh; expects the packages of
# `scripts/install-deps.sh --windows`. The Windows program is built first (Qt for Windows once
# per machine); PELVORO_WINDOWS_PROGRAM=0 leaves it and its end-to-end cases out.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-windows
toolchain=$root/cmake/mingw-w64.cmake
jobs=$(nproc)

# Debian's wine64 package keeps its programs out of PATH.
export PATH="/usr/lib/wine:$PATH"

# GoogleTest for Windows, from Debian's sources; built once per build folder.
gtest_prefix=$build/googletest-install
if [[ ! -f $gtest_prefix/lib/cmake/GTest/GTestConfig.cmake ]]; then
    cmake -S /usr/src/googletest -B "$build/googletest" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -DCMAKE_INSTALL_PREFIX="$gtest_prefix"
    cmake --build "$build/googletest" -j"$jobs"
    cmake --install "$build/googletest"
fi

# The Windows program itself (Qt for Windows first, once per machine), run end to end below.
program=$root/dist/windows/velmorant_updater.exe
if [[ ${PELVORO_WINDOWS_PROGRAM:-1} != 0 ]]; then
    bash scripts/build-windows.sh
else
    program=""
fi
# The Linux program of the same tree, for the generator and window comparisons.
linux_program=${PELVORO_LINUX_PROGRAM:-$root/build/velmorant_updater}

# OpenSSL for Windows (the first step of Qt for Windows, built once per machine) for the tests of
# the code that uses it without Qt.
openssl_prefix=$(bash scripts/build-qt-windows.sh --openssl | tail -n 1)

cmake -S . -B "$build/main" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" \
    -DCMAKE_FIND_ROOT_PATH="$openssl_prefix" -DOPENSSL_ROOT_DIR="$openssl_prefix" \
    -DOPENSSL_USE_STATIC_LIBS=ON \
    -DPELVORO_WINDOWS_PROGRAM="$program" -DPELVORO_LINUX_PROGRAM="$linux_program"
cmake --build "$build/main" -j"$jobs"

export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=C.UTF-8
export WINE_TEST_BUILD=$build/main
# The program cases leave the Windows screenshot here (docs/screenshot-windows.png comes from it).
export PELVORO_SCREENSHOT_DIR=$build

# Everything that runs Wine happens inside this one session: a Wine command run without a display
# would leave the prefix with a desktop that cannot create windows. The screen is large enough for
# the window at 168 DPI (2240 x 1260) without clamping.
# Extra arguments go to ctest (for example -R TitleBar).
xvfb-run -a -s "-screen 0 3000x2000x24" bash -euo pipefail -c '
    reg=$(mktemp --suffix=.reg)
    trap "rm -f $reg" EXIT
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
        SECONDS=0; wine64 wineboot -i >/dev/null 2>&1 || true
        wineserver -w; echo "prefix created in ${SECONDS} s"
    fi
    # win10 (Debian prefixes report Windows 7), unmanaged windows (hiding a managed one costs 2 s),
    # no crash dialog, and 96 DPI again should an interrupted DPI test have left another value.
    printf "%s\r\n" "Windows Registry Editor Version 5.00" "" \
        "[HKEY_CURRENT_USER\\Software\\Wine]" "\"Version\"=\"win10\"" "" \
        "[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]" "\"Managed\"=\"N\"" "" \
        "[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]" "\"ShowCrashDialog\"=dword:00000000" "" \
        "[HKEY_CURRENT_USER\\Control Panel\\Desktop]" "\"LogPixels\"=dword:00000060" "" > "$reg"
    wine64 regedit /S "$reg"
    wineserver -w
    # A persistent server, so that each test process does not start and linger one.
    wineserver -p
    wine64 cmd /c exit
    # Wine ends its desktop process when no window is left and starts it again with the next
    # window; tests that start meanwhile can stall. A hidden window keeps it up for the run.
    PELVORO_WINDOWS_TEST_CHILD=hold-desktop wine64 "$WINE_TEST_BUILD/tests/windows/host_test.exe" &
    holder=$!
    status=0
    ctest --test-dir "$WINE_TEST_BUILD" --output-on-failure -j'"$jobs"' "$@" || status=$?
    kill "$holder" 2>/dev/null || true
    wineserver -k || true
    wineserver -w || true
    exit $status
' bash "$@"
