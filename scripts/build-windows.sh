#!/usr/bin/env bash
# Builds the Windows program, one self-contained executable: dist/windows/velmorant_updater.exe.
# Qt for Windows is built first when its prefix is missing (scripts/build-qt-windows.sh).
#
# Signing (optional): with PELVORO_SIGN_PKCS12 (a PKCS#12 file holding the code-signing
# certificate and its key) and PELVORO_SIGN_PASSWORD set, the executable is signed with
# Authenticode (scripts/sign-windows.sh); PELVORO_SIGN_TIMESTAMP_URL adds a timestamp from that
# server. Without them the executable is left unsigned.
#
# zlib (the downloads' content decoding) is MinGW's static one: no zlib1.dll beside the program.
#
# MANIFEST_URL, MANIFEST_PUBLIC_KEYS and START_WHEN_OFFLINE in the environment set those build
# settings (cmake/settings.cmake); once set, they stay in the build folder's cache.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${PELVORO_WINDOWS_BUILD_DIR:-$root/build-windows/program}
dist=$root/dist/windows
jobs=${JOBS:-$(nproc)}

prefix=$(bash scripts/build-qt-windows.sh | tail -n 1)
[[ -f $prefix/lib/cmake/Qt6/qt.toolchain.cmake ]] || { echo "no Qt for Windows in $prefix"; exit 1; }

# The build settings of cmake/settings.cmake that a publisher sets, from the environment.
settings=()
for name in MANIFEST_URL MANIFEST_PUBLIC_KEYS START_WHEN_OFFLINE; do
    [[ -n ${!name+set} ]] && settings+=("-D$name=${!name}")
done

SECONDS=0
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${settings[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DPELVORO_WINDOWS_WITH_QT=ON -DBUILD_TESTING=OFF \
    -DOPENSSL_ROOT_DIR="$prefix" -DOPENSSL_USE_STATIC_LIBS=ON \
    -DZLIB_USE_STATIC_LIBS=ON -UZLIB_LIBRARY_RELEASE -UZLIB_LIBRARY_DEBUG >/dev/null
cmake --build "$build" --parallel "$jobs" --target velmorant_updater_win

mkdir -p "$dist"
out=$dist/velmorant_updater.exe
x86_64-w64-mingw32-strip -o "$out.tmp" "$build/velmorant_updater.exe"

bash scripts/sign-windows.sh "$out.tmp"
mv "$out.tmp" "$out"
echo "build-windows: $out ($(stat -c %s "$out") bytes) in ${SECONDS} s"
