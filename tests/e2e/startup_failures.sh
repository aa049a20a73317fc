#!/usr/bin/env bash
# A start-up model or material library that cannot be read ends the program
# with the reader's message on standard error and exit status 1, before any
# window is mapped; so does a model file named on the command line. A wrong
# command line ends it with status 2 and the usage, --help with status 0 and
# the usage, also without a display. A monitor on the root window records every window mapped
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

# expect_end DIR STATUS OUT ERR: the program run in DIR (with the arguments
# E2E_ARGS) ends with STATUS, OUT on standard output, ERR on standard error,
# no window mapped.
expect_end() {
    local dir=$1 expected=$2 out=$3 err=$4 status=0 mapped what="$1 ${E2E_ARGS[*]}"
    start_monitor
    e2e_launch "$dir" timeout 30
    wait "$APP_PID" || status=$?
    APP_PID=""
    mapped=$(stop_monitor)
    [ "$status" -eq "$expected" ] || fail "$what: exit status $status, expected $expected"
    printf '%s' "$err" | cmp -s - "$WORK/stderr" ||
        fail "$what: standard error was '$(cat "$WORK/stderr")', expected '$err'"
    printf '%s' "$out" | cmp -s - "$WORK/stdout" ||
        fail "$what: standard output was '$(cat "$WORK/stdout")', expected '$out'"
    [ "$mapped" -eq 0 ] || fail "$what: $mapped window(s) mapped before the program ended"
}

# expect_failure DIR MESSAGE: the program run in DIR ends with status 1,
# MESSAGE on standard error, nothing on standard output, no window mapped.
expect_failure() {
    expect_end "$1" 1 "" "$2"
}

mkdir "$WORK/no-model"
expect_failure "$WORK/no-model" $'kivReadOBJ() failed: can\'t open data file "woman.obj".\n'

mkdir "$WORK/no-library"
printf 'mtllib missing.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n' >"$WORK/no-library/woman.obj"
expect_failure "$WORK/no-library" $'kivReadMTL() failed: can\'t open material file "missing.mtl".\n'

# A model file named on the command line is the one read at start, even
# where woman.obj is at hand; its material library is read from beside it.
E2E_ARGS=("$WORK/none.obj")
expect_failure "$TARNOWEL_MODELS_DIR" "kivReadOBJ() failed: can't open data file \"$WORK/none.obj\".
"
mkdir "$WORK/named"
printf 'mtllib gone.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n' >"$WORK/named/mine.obj"
E2E_ARGS=("$WORK/named/mine.obj")
expect_failure "$TARNOWEL_MODELS_DIR" "kivReadMTL() failed: can't open material file \"$WORK/named/gone.mtl\".
"

# The usage: asked for, on standard output with status 0, with no display at
# all; after a wrong line, on standard error with status 2.
usage=$(DISPLAY= "$TARNOWEL_BINARY" --help) || fail "--help without a display: exit status $?"
[ "${usage%%$'\n'*}" = "Usage: tarnowel [MODEL.obj]" ] || fail "--help printed '$usage'"
E2E_ARGS=(--help)
expect_end "$TARNOWEL_MODELS_DIR" 0 "$usage"$'\n' ""
E2E_ARGS=(--bogus)
expect_end "$TARNOWEL_MODELS_DIR" 2 "" "tarnowel: unknown option '--bogus'"$'\n'"$usage"$'\n'
E2E_ARGS=(-display "$DISPLAY" "$WORK/a.obj" "$WORK/b.obj")
expect_end "$TARNOWEL_MODELS_DIR" 2 "" "tarnowel: one model file at most: '$WORK/b.obj' is a second"$'\n'"$usage"$'\n'

echo "startup_failures: ok"
