#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the sample loader with libFuzzer (clang) over WAV, AIFF, FLAC and Ogg Vorbis inputs.
# Usage: scripts/fuzz.sh [seconds] [workers]   (defaults: 600 s, 4 workers in parallel)
# Builds in build-fuzz/, keeps the corpus in build-fuzz/corpus and crashers in build-fuzz/crashes.
# Copy crashers into tests/sampler/fuzz/regressions/: the sampler tests replay every file there.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARQ_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-600}"
workers="${2:-4}"

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARQ_BUILD_FUZZ=ON -DTARQ_BUILD_TESTS=OFF -DTARQ_BUILD_BENCH=OFF
cmake --build "$build" --target tarq_loader_fuzz --parallel "${TARQ_JOBS:-$(nproc)}"

mkdir -p "$build/corpus" "$build/crashes"
"$build/tests/sampler/fuzz/tarq_loader_fuzz" --write-seeds="$build/seeds"

cd "$build/crashes"
"$build/tests/sampler/fuzz/tarq_loader_fuzz" "$build/corpus" "$build/seeds" "$root/tests/sampler/fuzz/regressions" \
    -max_total_time="$seconds" -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="$build/crashes/"
