#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program on an X display of its own: a fresh Xvfb, which picks a free display number
# itself, with the settings daemon beside it (as scripts/test.sh sets up its display). Tests that
# move the display's real pointer, hold its keyboard or look for a program's window by its class
# can then run beside each other. Both servers end with the test, also when it fails, is stopped
# by a signal or runs out of time: the servers and the test are told to end when this script
# ends, even when it is killed.
# Usage: tests/support/own-display.sh PROGRAM [ARGUMENTS...]
# Listing the tests (--gtest_list_tests) needs no display: the program then runs as it is.
set -u

for argument in "$@"; do
    [ "$argument" = "--gtest_list_tests" ] && exec "$@"
done

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/tarq-display-XXXXXX")" || exit 1
server="" daemon="" program=""

finish() {
    trap - EXIT INT TERM HUP
    for pid in $program $daemon $server; do
        kill -TERM "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}

trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The server writes its display number to the pipe once it takes connections; if it cannot
# start, it ends and the pipe reads empty.
mkfifo "$work/display" || exit 1
setpriv --pdeathsig TERM Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp \
    3>"$work/display" >"$work/server.log" 2>&1 &
server=$!
read -r number <"$work/display"

if [ -z "${number:-}" ]; then
    echo "own-display.sh: the test display did not start:" >&2
    cat "$work/server.log" >&2
    exit 1
fi

export DISPLAY=":$number"
setpriv --pdeathsig TERM xsettingsd -c "$here/xsettingsd.conf" >/dev/null 2>&1 &
daemon=$!
sleep 0.5

setpriv --pdeathsig TERM "$@" &
program=$!
wait "$program"
status=$?
program=""
exit "$status"
