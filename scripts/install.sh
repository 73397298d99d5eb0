#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the standalone program, its factory data and the VST3 bundle.
#
# Usage: scripts/install.sh [--from BUILD_DIR] [PREFIX]
#
#   PREFIX (default ~/.local) receives the program as PREFIX/bin/Vrom and its factory data as
#   PREFIX/share/vrom/Tarq, where the program finds it. The bundle, which carries its own copy of
#   the factory data, goes to ~/.vst3/Vrom.vst3 for the default prefix and to
#   PREFIX/lib/vst3/Vrom.vst3 for any other (the folders hosts search); TARQ_VST3_DIR names
#   another folder for it.
#   Without --from, a Release build is made in build/ first (as scripts/run.sh makes it); with
#   --from, what that build folder holds is installed as it is.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build=""

if [ "${1:-}" = "--from" ]; then
    [ $# -ge 2 ] || { echo "--from needs a build folder" >&2; exit 2; }
    build="$(cd "$2" && pwd)"
    shift 2
fi

prefix="${1:-$HOME/.local}"
mkdir -p "$prefix"
prefix="$(cd "$prefix" && pwd)"

if [ -n "${TARQ_VST3_DIR:-}" ]; then
    vst3_dir="$TARQ_VST3_DIR"
elif [ "$prefix" = "$(cd "$HOME" 2>/dev/null && pwd)/.local" ]; then
    vst3_dir="$HOME/.vst3"
else
    vst3_dir="$prefix/lib/vst3"
fi

source "$root/scripts/deps.sh"

if [ -z "$build" ]; then
    tarq_install_missing
    build="$root/build"
    tarq_release_build "$build" "$root"
fi

program="$(tarq_find_program "$build")"
bundle="$(tarq_find_bundle "$build")"

if [ -z "$program" ] || [ -z "$bundle" ] || [ ! -d "$bundle/Contents/Resources/Tarq" ]; then
    echo "The program and the bundle (with its factory data) were not found below $build/plugin." >&2
    exit 1
fi

# Each part is copied beside its old version and then put in its place, so that a failed copy
# leaves the previous installation as it was.
replace() {
    local from="$1" to="$2"
    mkdir -p "$(dirname "$to")"
    rm -rf "$to.new"
    cp -R "$from" "$to.new"
    rm -rf "$to"
    mv "$to.new" "$to"
}

replace "$program" "$prefix/bin/Vrom"
replace "$root/data/factory/Tarq" "$prefix/share/vrom/Tarq"
rm -f "$prefix/share/vrom/Tarq/.keep"
replace "$bundle" "$vst3_dir/Vrom.vst3"

echo "Installed the program as $prefix/bin/Vrom (factory data in $prefix/share/vrom/Tarq)"
echo "Installed the VST3 bundle as $vst3_dir/Vrom.vst3"
