#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes with libFuzzer (clang): the sample loader over WAV, AIFF, FLAC and Ogg Vorbis inputs, and
# the reader of documents from outside (XML files and menus' roots, the host's binary state, JSON).
# Usage: scripts/fuzz.sh [seconds] [workers] [loader|reader|all]
#        (defaults: 600 s for each target, 4 workers in parallel, all targets)
# Builds in build-fuzz/, keeps each target's corpus in build-fuzz/<target>/corpus and its crashers
# in build-fuzz/<target>/crashes. Copy crashers into the target's regressions folder
# (tests/sampler/fuzz/regressions/, tests/core/fuzz/regressions/): the normal tests replay every
# file there.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARQ_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-600}"
workers="${2:-4}"
which="${3:-all}"

case "$which" in
    loader) targets=(loader) ;;
    reader) targets=(reader) ;;
    all)    targets=(loader reader) ;;
    *)      echo "usage: $0 [seconds] [workers] [loader|reader|all]" >&2; exit 2 ;;
esac

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARQ_BUILD_FUZZ=ON -DTARQ_BUILD_TESTS=OFF -DTARQ_BUILD_BENCH=OFF

for target in "${targets[@]}"; do
    case "$target" in
        loader) binary="$build/tests/sampler/fuzz/tarq_loader_fuzz"; regressions="$root/tests/sampler/fuzz/regressions" ;;
        reader) binary="$build/tests/core/fuzz/tarq_reader_fuzz";   regressions="$root/tests/core/fuzz/regressions" ;;
    esac

    cmake --build "$build" --target "$(basename "$binary")" --parallel "${TARQ_JOBS:-$(nproc)}"

    work="$build/$target"
    mkdir -p "$work/corpus" "$work/crashes"
    "$binary" --write-seeds="$work/seeds"

    (cd "$work/crashes" && "$binary" "$work/corpus" "$work/seeds" "$regressions" \
        -max_total_time="$seconds" -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
        -artifact_prefix="$work/crashes/")
done
