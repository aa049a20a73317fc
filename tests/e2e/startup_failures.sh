#!/usr/bin/env bash
# A start-up model or material library that cannot be read ends the program
# with the reader's message on standard error and exit status 1, before any
# window is mapped. A monitor on the root window records every window mapped
# meanwhile (the test has its X server to itself); a first run with a good
# model shows that the monitor sees the program's window when there is one.
set -uo pipefail
. "$(dirname "$0")/lib/tarnowel.sh"

monitor=""
stop_all() {
    if [ -n "$monitor" ]; then kill "$monitor" 2>/dev/null; wait "$monitor" 2>/dev/null; fi
    e2e_cleanup
}

start_monitor() {
    stdbuf -oL xev -root -event substructure >"$WORK/events" 2>/dev/null &
    monitor=$!
    sleep 0.5
}

# Number of windows mapped since start_monitor.
stop_monitor() {
    sleep 0.3
    kill "$monitor" 2>/dev/null
    wait "$monitor" 2>/dev/null
    monitor=""
    grep -c '^MapNotify' "$WORK/events"
}

e2e_xvfb
trap stop_all EXIT

# The good case: the window is mapped and the monitor sees it.
start_monitor
e2e_launch
e2e_find_windows
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null
APP_PID=""
[ "$(stop_monitor)" -ge 1 ] || fail "the monitor saw no window mapped in the good run"

# expect_failure DIR MESSAGE: the program run in DIR ends with status 1,
# MESSAGE on standard error, nothing on standard output, no window mapped.
expect_failure() {
    local dir=$1 message=$2 status=0 mapped
    start_monitor
    e2e_launch "$dir" timeout 30
    wait "$APP_PID" || status=$?
    APP_PID=""
    mapped=$(stop_monitor)
    [ "$status" -eq 1 ] || fail "$dir: exit status $status, expected 1"
    printf '%s' "$message" | cmp -s - "$WORK/stderr" ||
        fail "$dir: standard error was '$(cat "$WORK/stderr")', expected '$message'"
    [ ! -s "$WORK/stdout" ] || fail "$dir: unexpected standard output '$(cat "$WORK/stdout")'"
    [ "$mapped" -eq 0 ] || fail "$dir: $mapped window(s) mapped before the program ended"
}

mkdir "$WORK/no-model"
expect_failure "$WORK/no-model" $'kivReadOBJ() failed: can\'t open data file "woman.obj".\n'

mkdir "$WORK/no-library"
printf 'mtllib missing.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n' >"$WORK/no-library/woman.obj"
expect_failure "$WORK/no-library" $'kivReadMTL() failed: can\'t open material file "missing.mtl".\n'

echo "startup_failures: ok"
