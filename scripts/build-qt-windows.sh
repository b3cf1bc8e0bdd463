#!/usr/bin/env bash
# Builds Qt for Windows once per machine: Debian's sources of OpenSSL, qtbase, the WebP plug-in of
# qtimageformats and QCoro, cross-built static with MinGW-w64 into a prefix named after this recipe.
#   scripts/build-qt-windows.sh           builds what is missing, prints the prefix on its last line
#   scripts/build-qt-windows.sh --prefix  only prints the prefix this recipe builds into
#   scripts/build-qt-windows.sh --openssl only the OpenSSL step (the Windows tests of the code that
#                                         uses OpenSSL without Qt), prints the prefix
# The prefix is complete when its stamp exists (written last); then the script does nothing.
# An interrupted build resumes at the first step without its own stamp. Needs root (or sudo) for
# the deb-src entry and /opt; the packages come from `scripts/install-deps.sh --windows`.
set -euo pipefail
script=$(realpath "$0")
cd "$(dirname "$script")/.."
root=$PWD
toolchain_source=$root/cmake/qt-windows-toolchain.cmake

# The recipe is this script and the toolchain file: change either and a new prefix is built.
recipe=$(cat "$script" "$toolchain_source" | sha256sum | cut -c1-12)
prefix=${VELMORANT_QT_WIN_PREFIX:-/opt/velmorant-qt-win-$recipe}
if [[ "${1:-}" == "--prefix" ]]; then
    echo "$prefix"
    exit 0
fi
stamp=$prefix/velmorant-recipe-complete
if [[ -f $stamp || ( "${1:-}" == "--openssl" && -f $prefix/.steps/openssl ) ]]; then
    echo "$prefix"
    exit 0
fi

work=${VELMORANT_QT_WIN_WORK:-/var/tmp/velmorant-qt-win-work-$recipe}
jobs=${JOBS:-$(nproc)}
triple=x86_64-w64-mingw32
SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO=sudo

log() { echo "build-qt-windows: $(date '+%H:%M:%S') $*"; }
step_done() { [[ -f $prefix/.steps/$1 ]]; }
mark_done() { mkdir -p "$prefix/.steps" && touch "$prefix/.steps/$1"; }

# Source entries for `apt-get source`: bookworm's Qt 6.4.2 and OpenSSL 3.0, and QCoro 0.12.0
# from trixie (bookworm's QCoro tarball is no longer served; trixie's .dsc is not either, so
# its tarball is unpacked directly). deb-src entries change nothing about installed packages.
ensure_source_entries() {
    local list=/etc/apt/sources.list.d/velmorant-deb-src.sources
    if [[ ! -f $list ]]; then
        printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" \
            "Suites: bookworm trixie" "Components: main" \
            "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" | $SUDO tee "$list" >/dev/null
        $SUDO apt-get update -qq
    fi
}

fetch_sources() {
    mkdir -p "$work/src"
    cd "$work/src"
    if [[ ! -d openssl ]]; then
        apt-get source -qq openssl/bookworm >/dev/null
        mv openssl-3.* openssl
    fi
    if [[ ! -d qtbase ]]; then
        apt-get source -qq qt6-base/bookworm >/dev/null
        mv qt6-base-6.* qtbase
    fi
    if [[ ! -d qtimageformats ]]; then
        apt-get source -qq qt6-imageformats/bookworm >/dev/null
        mv qt6-imageformats-6.* qtimageformats
    fi
    if [[ ! -d qcoro ]]; then
        # The .dsc answers 404 and apt-get fails after fetching both tarballs.
        apt-get source --download-only -qq qcoro/trixie >/dev/null 2>&1 || true
        tar xzf qcoro_0.12.0.orig.tar.gz
        mv qcoro-0.12.0 qcoro
    fi
    cd "$root"
}

# OpenSSL, static: Qt's TLS backend, and the same SHA-256 and signature code as on Linux.
build_openssl() {
    step_done openssl && return
    log "openssl"
    local src=$work/src/openssl
    cd "$src"
    # Off: engines and algorithms and protocols that neither Qt's TLS backend nor the program use.
    CC=gcc-posix ./Configure mingw64 no-shared no-tests no-engine no-idea no-camellia no-seed \
        no-bf no-cast no-rc5 no-md2 no-mdc2 no-whirlpool no-srp no-sm2 no-sm3 no-sm4 no-aria \
        no-siphash no-ct no-comp no-cmp no-ts --cross-compile-prefix=$triple- \
        --prefix="$prefix" --libdir=lib --openssldir="$prefix/ssl" >/dev/null
    # Only the libraries and headers; the command-line tool and the manuals are not needed.
    make -s -j"$jobs" build_libs >/dev/null
    make -s install_dev >/dev/null
    cd "$root"
    mark_done openssl
}

# qtbase: Core, Gui, Widgets, Network with the windows and offscreen platforms. Off: what the
# program does not use, and what Debian's +dfsg tarball cannot build (wintab.h for tablets).
build_qtbase() {
    step_done qtbase && return
    log "qtbase configure"
    local build=$work/build/qtbase
    rm -rf "$build" && mkdir -p "$build" && cd "$build"
    "$work/src/qtbase/configure" -prefix "$prefix" -xplatform win32-g++ -qt-host-path /usr \
        -static -static-runtime -release -nomake tests -nomake examples \
        -no-opengl -no-dbus -no-icu -no-glib \
        -qt-zlib -qt-pcre -qt-libpng -no-libjpeg -qt-freetype -qt-harfbuzz \
        -qt-doubleconversion \
        -openssl-linked -no-feature-schannel -no-direct2d -no-feature-directwrite3 \
        -no-feature-sql -no-feature-testlib -no-feature-printsupport -no-feature-concurrent \
        -no-feature-xml -no-feature-tabletevent -no-feature-androiddeployqt \
        -- -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/velmorant/qt-windows-toolchain.cmake" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DOPENSSL_ROOT_DIR="$prefix" \
        -DOPENSSL_USE_STATIC_LIBS=ON >configure.log 2>&1 || { tail -40 configure.log; exit 1; }
    log "qtbase build"
    cmake --build . --parallel "$jobs" >build.log 2>&1 || { tail -60 build.log; exit 1; }
    cmake --install . >/dev/null
    cd "$root"
    mark_done qtbase
}

# The WebP plug-in for the logo (its own copy of libwebp); the other formats stay out.
build_imageformats() {
    step_done imageformats && return
    log "qtimageformats"
    local build=$work/build/qtimageformats
    rm -rf "$build" && mkdir -p "$build" && cd "$build"
    "$prefix/bin/qt-configure-module" "$work/src/qtimageformats" -- -DFEATURE_tiff=OFF \
        -DFEATURE_jasper=OFF -DFEATURE_mng=OFF -DFEATURE_system_webp=OFF >configure.log 2>&1 ||
        { tail -40 configure.log; exit 1; }
    cmake --build . --parallel "$jobs" >build.log 2>&1 || { tail -60 build.log; exit 1; }
    cmake --install . >/dev/null
    cd "$root"
    mark_done imageformats
}

# QCoro's Core and Network parts, static.
build_qcoro() {
    step_done qcoro && return
    log "qcoro"
    local build=$work/build/qcoro
    rm -rf "$build"
    "$prefix/bin/qt-cmake" -S "$work/src/qcoro" -B "$build" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DUSE_QT_VERSION=6 \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DQCORO_BUILD_TESTING=OFF \
        -DQCORO_BUILD_EXAMPLES=OFF -DQCORO_WITH_QTDBUS=OFF -DQCORO_WITH_QTWEBSOCKETS=OFF \
        -DQCORO_WITH_QTQUICK=OFF -DQCORO_WITH_QML=OFF -DQCORO_WITH_QTTEST=OFF \
        >"$work/qcoro-configure.log" 2>&1 || { tail -40 "$work/qcoro-configure.log"; exit 1; }
    cmake --build "$build" --parallel "$jobs" >"$work/qcoro-build.log" 2>&1 ||
        { tail -60 "$work/qcoro-build.log"; exit 1; }
    cmake --install "$build" >/dev/null
    mark_done qcoro
}

SECONDS=0
log "building into $prefix (work folder $work)"
ensure_source_entries
fetch_sources
$SUDO mkdir -p "$prefix/lib/cmake/velmorant"
[[ -w $prefix ]] || $SUDO chown "$(id -u):$(id -g)" "$prefix"
cp "$toolchain_source" "$prefix/lib/cmake/velmorant/qt-windows-toolchain.cmake"
build_openssl
if [[ "${1:-}" == "--openssl" ]]; then
    echo "$prefix"
    exit 0
fi
build_qtbase
build_imageformats
build_qcoro
# The build trees take about 3 GB; only the prefix is kept.
rm -rf "$work"
echo "$recipe built in ${SECONDS} s on $(nproc) cores" >"$stamp"
log "done in $((SECONDS / 60)) min $((SECONDS % 60)) s"
echo "$prefix"
