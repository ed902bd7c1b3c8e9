#!/usr/bin/env bash
# Installs the Debian packages the build needs (only the missing ones),
# then configures and builds (everything, or the targets given). Run by
# ./run, ./test and ./web.
set -euo pipefail

PACKAGES=(cmake ninja-build g++ qt6-base-dev qt6-svg-dev qt6-websockets-dev
          qt6-httpserver-dev qt6-qpa-plugins libqt6svg6 libgl-dev nlohmann-json3-dev
          libbenchmark-dev lintian clang)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq || true
    $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

cd "$(dirname "${BASH_SOURCE[0]}")/.."
cmake --preset default >/dev/null
cmake --build --preset default ${1:+--target "$@"}
