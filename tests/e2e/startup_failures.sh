#!/usr/bin/env bash
# A start-up model or material library that cannot be read ends the program
# with the reader's message on standard error and exit status 1, before any
# window is mapped. A monitor on the root window records every window mapped
# meanwhile (the test runs alone on its X server); a first run with a good
# model shows that the monitor sees the program's window when there is one.
#
# Needs TARNOWEL_BINARY and TARNOWEL_MODELS_DIR (set by the test suite) and DISPLAY.
set -euo pipefail

binary=${TARNOWEL_BINARY:?TARNOWEL_BINARY names the program}
models=${TARNOWEL_MODELS_DIR:?TARNOWEL_MODELS_DIR names the model directory}
: "${DISPLAY:?needs an X display}"

work=$(mktemp -d /tmp/tarnowel-startup-XXXXXX)
monitor=""
app=""
cleanup() {
    if [ -n "$monitor" ]; then kill "$monitor" 2>/dev/null || true; wait "$monitor" 2>/dev/null || true; fi
    if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "startup_failures: $*" >&2
    exit 1
}

start_monitor() {
    stdbuf -oL xev -root -event substructure >"$work/events" 2>/dev/null &
    monitor=$!
    sleep 0.5
}

# Number of windows mapped since start_monitor.
stop_monitor() {
    sleep 0.3
    kill "$monitor" 2>/dev/null || true
    wait "$monitor" 2>/dev/null || true
    monitor=""
    grep -c '^MapNotify' "$work/events" || true
}

# The good case: the window is mapped and the monitor sees it.
start_monitor
(cd "$models" && exec "$binary") >/dev/null 2>&1 &
app=$!
timeout 30 xdotool search --sync --onlyvisible --name '^Tarnowel$' >/dev/null ||
    fail "the program's window did not appear with the real models"
kill "$app"
wait "$app" 2>/dev/null || true
app=""
[ "$(stop_monitor)" -ge 1 ] || fail "the monitor saw no window mapped in the good run"

# expect_failure DIR MESSAGE: the program run in DIR ends with status 1,
# MESSAGE on standard error, nothing on standard output, no window mapped.
expect_failure() {
    local dir=$1 message=$2 status=0
    start_monitor
    (cd "$dir" && exec timeout 30 "$binary") >"$work/stdout" 2>"$work/stderr" || status=$?
    local mapped
    mapped=$(stop_monitor)
    [ "$status" -eq 1 ] || fail "$dir: exit status $status, expected 1"
    printf '%s' "$message" | cmp -s - "$work/stderr" ||
        fail "$dir: standard error was '$(cat "$work/stderr")', expected '$message'"
    [ ! -s "$work/stdout" ] || fail "$dir: unexpected standard output '$(cat "$work/stdout")'"
    [ "$mapped" -eq 0 ] || fail "$dir: $mapped window(s) mapped before the program ended"
}

mkdir "$work/no-model"
expect_failure "$work/no-model" $'kivReadOBJ() failed: can\'t open data file "woman.obj".\n'

mkdir "$work/no-library"
printf 'mtllib missing.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n' >"$work/no-library/woman.obj"
expect_failure "$work/no-library" $'kivReadMTL() failed: can\'t open material file "missing.mtl".\n'

echo "startup_failures: ok"
