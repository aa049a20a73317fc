#!/usr/bin/env bash
# Keys typed with real key events act alike in the main view and in the
# control panel: "m" typed into the panel turns the object's material off
# (the object goes black), "m" typed into the main view turns it on again.
#
# Needs TARNOWEL_BINARY and TARNOWEL_MODELS_DIR (set by the test suite) and DISPLAY.
set -euo pipefail

binary=${TARNOWEL_BINARY:?TARNOWEL_BINARY names the program}
models=${TARNOWEL_MODELS_DIR:?TARNOWEL_MODELS_DIR names the model directory}
: "${DISPLAY:?needs an X display}"

work=$(mktemp -d /tmp/tarnowel-keys-XXXXXX)
app=""
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "keys_in_both_windows: $*" >&2
    exit 1
}

(cd "$models" && exec "$binary") >/dev/null 2>"$work/stderr" &
app=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tarnowel$' | head -n 1) ||
    fail "the window did not appear"
sleep 1

# Mean brightness (0 to 1) of the square around the view's centre, where the object is.
centre_brightness() {
    import -window "$window" "$work/shot.png"
    convert "$work/shot.png" -crop 80x80+360+260 +repage -colorspace Gray -format '%[fx:mean]' info:
}

# key_at X Y KEY: KEY with the pointer at (X, Y) of the main window; the
# keyboard goes to the window under the pointer.
key_at() {
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.2
    xdotool key "$3"
    sleep 0.8
}

darker() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b / 2) }'; }

lit=$(centre_brightness)
key_at 675 155 m  # the panel
black=$(centre_brightness)
darker "$black" "$lit" || fail "m in the panel: centre $black, was $lit with the material on"
key_at 200 450 m  # the main view
again=$(centre_brightness)
darker "$black" "$again" || fail "m in the main view: centre $again, black was $black"
kill -0 "$app" 2>/dev/null || fail "the program ended: $(cat "$work/stderr")"
echo "keys_in_both_windows: ok"
