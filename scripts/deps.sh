#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing need, only those missing.
# Sourced by run.sh and test.sh.

tarq_packages=(
    build-essential cmake ninja-build pkg-config
    juce-modules-source
    libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev
    libxcomposite-dev libxext-dev libgl-dev
    libasound2-dev libjack-jackd2-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libfftw3-dev libsqlite3-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    liblilv-dev lilv-utils lsp-plugins-lv2 x42-plugins
    sox python3
    xvfb xauth xsettingsd libxtst-dev fonts-dejavu-core
)

tarq_install_missing() {
    local missing=()
    for p in "${tarq_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages: ${missing[*]}" >&2
        echo "Install them (as root: apt-get install ${missing[*]}) and run again." >&2
        return 1
    fi

    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
