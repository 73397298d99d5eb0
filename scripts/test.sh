#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
# Exits non-zero on any failure. Usage: scripts/test.sh [ctest arguments...]
# TARQ_JOBS sets the number of parallel build and test jobs (default: all cores).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/deps.sh"
tarq_install_missing

build="${TARQ_TEST_BUILD_DIR:-$root/build-tests}"
jobs="${TARQ_JOBS:-$(nproc)}"

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DTARQ_SANITIZE=ON \
    -DTARQ_BUILD_TESTS=ON \
    -DTARQ_BUILD_BENCH=ON
cmake --build "$build" --parallel "$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

cd "$build"
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --output-on-failure --parallel "$jobs" "$@"
