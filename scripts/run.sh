#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds a Release build and starts the standalone program.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/deps.sh"
tarq_install_missing

build="${TARQ_BUILD_DIR:-$root/build}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARQ_BUILD_TESTS=OFF
cmake --build "$build" --parallel "$(nproc)"

program="$(find "$build" -type f -name Vrom -perm -u+x -path '*Standalone*' 2>/dev/null | head -n 1)"

if [ -n "$program" ]; then
    exec "$program" "$@"
fi

echo "Built the library and the benchmarks in $build:"
find "$build" -maxdepth 3 -type f \( -name '*.a' -o -name 'tarq_*_bench' \) -printf '  %P\n' | sort
echo "The standalone program is not part of this build yet."
