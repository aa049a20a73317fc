#!/usr/bin/env bash
# Escape, typed with real key events into the main view or into the control
# panel, ends the program at once with exit status 0 and no output.
#
# Needs TARNOWEL_BINARY and TARNOWEL_MODELS_DIR (set by the test suite) and DISPLAY.
set -euo pipefail

binary=${TARNOWEL_BINARY:?TARNOWEL_BINARY names the program}
models=${TARNOWEL_MODELS_DIR:?TARNOWEL_MODELS_DIR names the model directory}
: "${DISPLAY:?needs an X display}"

work=$(mktemp -d /tmp/tarnowel-escape-XXXXXX)
app=""
cleanup() {
    if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "escape: $*" >&2
    exit 1
}

# escape_at X Y WHERE: Escape with the pointer at (X, Y) of the main window.
escape_at() {
    local x=$1 y=$2 where=$3 status=0
    (cd "$models" && exec "$binary") >"$work/stdout" 2>"$work/stderr" &
    app=$!
    local window
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tarnowel$' | head -n 1) ||
        fail "$where: the window did not appear"
    sleep 0.5
    # The keyboard goes to the window under the pointer.
    xdotool mousemove --window "$window" "$x" "$y"
    sleep 0.2
    xdotool key Escape
    for _ in $(seq 1 100); do
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app" 2>/dev/null && fail "$where: still running after Escape"
    wait "$app" || status=$?
    app=""
    [ "$status" -eq 0 ] || fail "$where: exit status $status, expected 0"
    [ ! -s "$work/stdout" ] || fail "$where: unexpected output '$(cat "$work/stdout")'"
    [ ! -s "$work/stderr" ] || fail "$where: unexpected error output '$(cat "$work/stderr")'"
}

escape_at 200 450 "main view"
escape_at 675 155 "panel"
echo "escape: ok"
