#!/usr/bin/env bash
# Whatever closes one of the program's windows from outside ends the program
# cleanly: exit status 0 within a second, nothing on either stream, never a
# process left without windows and never a hang. Each window is destroyed by
# another client (xdotool windowclose) and sent a window manager's close
# request (WM_DELETE_WINDOW); after the panel is destroyed a key follows at
# once, which the program must never try to draw for. When the X server
# itself goes, the program ends with status 1 and says so.
set -uo pipefail
. "$(dirname "$0")/lib/tarnowel.sh"

e2e_xvfb
cc -O2 -o "$WORK/close_request" "$E2E_ROOT/tests/e2e/lib/close_request.c" -lX11 ||
    fail "cannot build the close request helper"

# expect_clean_end WHAT: the program ends within a second with status 0 and
# has written nothing.
expect_clean_end() {
    local i status=0
    for i in $(seq 1 20); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$APP_PID" 2>/dev/null; then
        fail "$1: tarnowel still runs a second later (windows: $(xdotool search --name '^Tarnowel$' | wc -l))"
    fi
    wait "$APP_PID" || status=$?
    APP_PID=
    [ "$status" -eq 0 ] || fail "$1: exit status $status, expected 0; error output '$(cat "$WORK/stderr")'"
    [ ! -s "$WORK/stdout" ] || fail "$1: unexpected output '$(cat "$WORK/stdout")'"
    [ ! -s "$WORK/stderr" ] || fail "$1: unexpected error output '$(cat "$WORK/stderr")'"
}

start_program() {
    e2e_launch
    e2e_find_windows
    wait_panel 166 7 255,255,255
}

start_program
xdotool windowclose "$MAIN"
expect_clean_end "main window destroyed"

start_program
xdotool windowclose "$PANEL"
xdotool mousemove --window "$MAIN" 300 450 key p
expect_clean_end "panel destroyed, then a key"

start_program
"$WORK/close_request" "$MAIN"
expect_clean_end "close request to the main window"

start_program
"$WORK/close_request" "$PANEL"
expect_clean_end "close request to the panel"

# The X server gone with both windows: status 1 at once, one line saying so.
start_program
kill "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null
XVFB_PID=
for i in $(seq 1 20); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.05
done
kill -0 "$APP_PID" 2>/dev/null && fail "X server gone: tarnowel still runs a second later"
status=0
wait "$APP_PID" || status=$?
APP_PID=
[ "$status" -eq 1 ] || fail "X server gone: exit status $status, expected 1"
[ "$(cat "$WORK/stderr")" = "tarnowel: lost the connection to the X server" ] ||
    fail "X server gone: error output '$(cat "$WORK/stderr")'"

echo "window_close: ok"
