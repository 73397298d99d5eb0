#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing need, only those missing.
# Sourced by run.sh, test.sh and install.sh, which also use its build helpers.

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

# Makes the Release build of the program and the VST3 bundle in the folder ($1) of the source
# tree ($2), as scripts/run.sh and scripts/install.sh use it.
tarq_release_build() {
    cmake -S "$2" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARQ_BUILD_TESTS=OFF
    cmake --build "$1" --parallel "$(nproc)" --target tarqlib_Standalone tarqlib_VST3
}

# Prints the standalone program, or the VST3 bundle, found below a build folder ($1).
tarq_find_program() { find "$1/plugin" -type f -name Vrom -perm -u+x -path '*Standalone*' 2>/dev/null | head -n 1; }
tarq_find_bundle()  { find "$1/plugin" -type d -name Vrom.vst3 2>/dev/null | head -n 1; }
