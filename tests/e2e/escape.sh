#!/usr/bin/env bash
# Escape, typed with real key events into the main view or into the control
# panel, ends the program at once with exit status 0 and no output.
set -uo pipefail
. "$(dirname "$0")/lib/tarnowel.sh"

# escape_at X Y WHERE: Escape with the pointer at (X, Y) of the main window;
# the keyboard goes to the window under the pointer.
escape_at() {
    e2e_launch
    e2e_find_windows
    wait_panel 166 7 255,255,255
    xdotool mousemove --window "$MAIN" "$1" "$2"
    sleep 0.2
    xdotool key Escape
    expect_exit 0
    [ ! -s "$WORK/stdout" ] || fail "$3: unexpected output '$(cat "$WORK/stdout")'"
    [ ! -s "$WORK/stderr" ] || fail "$3: unexpected error output '$(cat "$WORK/stderr")'"
}

e2e_xvfb
escape_at 200 450 "main view"
escape_at 675 155 "panel"
echo "escape: ok"
