#!/usr/bin/env bash
# Keys typed with real key events act alike in the main view and in the
# control panel: "m" typed into the panel turns the object's material off
# (the object goes black), "m" typed into the main view turns it on again.
set -uo pipefail
. "$(dirname "$0")/lib/tarnowel.sh"

e2e_start

# How warm the square around the view's centre is, where the object stands:
# mean red minus mean blue, 0 for the grey walls and a black object, clearly
# above 0 for brass.
centre_warmth() {
    import -window "$MAIN" "$WORK/main.png"
    convert "$WORK/main.png" -crop 80x80+360+260 +repage -format '%[fx:mean.r-mean.b]' info:
}

# key_at X Y KEY: KEY with the pointer at (X, Y) of the main window; the
# keyboard goes to the window under the pointer.
key_at() {
    xdotool mousemove --window "$MAIN" "$1" "$2"
    sleep 0.2
    xdotool key "$3"
    sleep 0.3
    e2e_wait_idle
}

brass() { awk -v w="$1" 'BEGIN { exit !(w > 0.03) }'; }

sleep 0.5
e2e_wait_idle
lit=$(centre_warmth)
brass "$lit" || fail "the object is not brass at the start: warmth $lit"
key_at 675 155 m # the panel
black=$(centre_warmth)
brass "$black" && fail "m in the panel: warmth $black, the material is still on"
key_at 200 450 m # the main view
again=$(centre_warmth)
brass "$again" || fail "m in the main view: warmth $again, the material is still off"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended: $(cat "$WORK/stderr")"
echo "keys_in_both_windows: ok"
