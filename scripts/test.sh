#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test; then
# builds the test programs that run threads with ThreadSanitizer, in a build folder of its own,
# and runs the tests labelled "threads" there (the stress test among them); then builds the test
# programs of the deliverables (the VST3 hosted, the standalone program, the instrument's editor)
# as users get them, in Release, and runs their tests there.
# Exits non-zero on any failure. Usage: scripts/test.sh [ctest arguments for the first run...]
# TARQ_JOBS sets the number of parallel build and test jobs (default: all cores);
# TARQ_SKIP_TSAN=1 leaves the ThreadSanitizer run out, TARQ_SKIP_RELEASE=1 the Release run.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/deps.sh"
tarq_install_missing

build="${TARQ_TEST_BUILD_DIR:-$root/build-tests}"
tsan="${TARQ_TSAN_BUILD_DIR:-$root/build-tsan}"
release="${TARQ_RELEASE_TEST_BUILD_DIR:-$root/build-release-tests}"
jobs="${TARQ_JOBS:-$(nproc)}"

# Says how long the step before took (the run's time goes to the three builds and test runs).
step_start=$SECONDS
took() {
    echo "-- test.sh: $1 took $((SECONDS - step_start)) s (total $SECONDS s)"
    step_start=$SECONDS
}
took "installing what is missing"

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DTARQ_SANITIZE=ON \
    -DTARQ_BUILD_TESTS=ON \
    -DTARQ_BUILD_BENCH=ON
cmake --build "$build" --parallel "$jobs"
took "the sanitised build"

# Runs the command on a test display of its own. A settings daemon gives the display the desktop
# settings a desktop has: the framework reads its theme and scale there, instead of starting a
# program in every test process to ask for them (a child forked from a busy sanitised process can
# hang before it runs, holding the test's output open).
on_test_display() {
    xvfb-run -a -s "-screen 0 1920x1080x24" sh -c '
        xsettingsd -c "$0" >/dev/null 2>&1 & daemon=$!
        sleep 0.5
        "$@"; status=$?
        kill "$daemon" 2>/dev/null
        exit "$status"' "$root/tests/support/xsettingsd.conf" "$@"
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

# The tests that use the real pointer and keyboard or start the standalone program run on
# displays of their own (tests/support/own-display.sh), beside the others.
(cd "$build" && on_test_display ctest --output-on-failure --parallel "$jobs" "$@")
took "the sanitised tests"

if [ "${TARQ_SKIP_TSAN:-0}" != "1" ]; then
# Only the programs that hold tests labelled "threads" are built here.
cmake -S "$root" -B "$tsan" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DTARQ_TSAN=ON \
    -DTARQ_BUILD_TESTS=ON \
    -DTARQ_BUILD_BENCH=OFF
cmake --build "$tsan" --parallel "$jobs" --target \
    tarq_core_tests tarq_routing_tests tarq_frame_tests tarq_sampler_tests tarq_gui_tests tarq_modulation_tests tarq_fx_tests tarq_eq_tests tarq_eqgui_tests \
    tarq_library_tests tarq_vrom_tests
took "the ThreadSanitizer build"

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/support/tsan.supp:${TSAN_OPTIONS:-}"

(cd "$tsan" && on_test_display ctest --output-on-failure --parallel "$jobs" -L threads)
took "the ThreadSanitizer tests"
fi

[ "${TARQ_SKIP_RELEASE:-0}" = "1" ] && exit 0

# The deliverables' tests in the build type that users get: only their programs are built, and
# only their suites run (in parallel, as above).
cmake -S "$root" -B "$release" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DTARQ_BUILD_TESTS=ON \
    -DTARQ_BUILD_BENCH=OFF
cmake --build "$release" --parallel "$jobs" --target tarq_plugin_tests tarq_vrom_tests
took "the Release build"

(cd "$release" && on_test_display ctest --output-on-failure --parallel "$jobs" \
    -R '^(Vst3Hosting|StandaloneProgram|VromEditorTest|VromStandaloneEditor|VromPadEditor|VromPadEditorInTheWindow|MixerEditor|FactoryHelp)\.')
took "the Release tests"
