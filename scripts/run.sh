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

tarq_release_build "$build" "$root"
program="$(tarq_find_program "$build")"

if [ -z "$program" ]; then
    echo "The standalone program was not found below $build/plugin." >&2
    exit 1
fi

echo "Starting $program"
echo "The VST3 module is $(tarq_find_bundle "$build")"
exec "$program" "$@"
