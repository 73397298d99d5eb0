#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds a Release build and starts the standalone program.
# Arguments are passed to the program. Without an audio device the program starts anyway and
# says so; choose a device under Options > Audio/MIDI Settings.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/deps.sh"
tarq_install_missing

build="${TARQ_BUILD_DIR:-$root/build}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARQ_BUILD_TESTS=OFF
cmake --build "$build" --parallel "$(nproc)" --target tarqlib_Standalone tarqlib_VST3

program="$(find "$build/plugin" -type f -name Vrom -perm -u+x -path '*Standalone*' 2>/dev/null | head -n 1)"

if [ -z "$program" ]; then
    echo "The standalone program was not found below $build/plugin." >&2
    exit 1
fi

echo "Starting $program"
echo "The VST3 module is $(find "$build/plugin" -type d -name Vrom.vst3 | head -n 1)"
exec "$program" "$@"
