#!/usr/bin/env bash
# Installs what the build, the tests and the demo need, from Debian's packages and npm.
# Does nothing when everything is already there. Run as root (or with sudo available).
#   scripts/install-deps.sh            build + Linux tests + demo
#   scripts/install-deps.sh --windows  also the MinGW cross toolchain, Wine and Xvfb
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins libgl-dev librsvg2-bin
    qcoro-qt6-dev nlohmann-json3-dev libssl-dev zlib1g-dev googletest libgtest-dev libgmock-dev
    unzip zip openssl ca-certificates python3 python3-cryptography curl clang-format minisign
    xvfb xauth imagemagick
)
# npm fetches the fonts at build time; a machine may already carry its own Node.js build.
if ! command -v npm >/dev/null 2>&1; then
    packages+=(nodejs npm)
fi
if [[ "${1:-}" == "--windows" ]]; then
    packages+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 xvfb xauth)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "install-deps: installing ${missing[*]}"
    SUDO=""
    [[ $(id -u) -ne 0 ]] && SUDO=sudo
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
