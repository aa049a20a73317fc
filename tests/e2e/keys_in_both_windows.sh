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
    if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; fi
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

# How warm the square around the view's centre is, where the object stands:
# mean red minus mean blue, 0 for the grey walls and a black object, clearly
# above 0 for brass.
centre_warmth() {
    import -window "$window" "$work/shot.png"
    convert "$work/shot.png" -crop 80x80+360+260 +repage -format '%[fx:mean.r-mean.b]' info:
}

# key_at X Y KEY: KEY with the pointer at (X, Y) of the main window; the
# keyboard goes to the window under the pointer.
key_at() {
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.2
    xdotool key "$3"
    sleep 0.8
}

brass() { awk -v w="$1" 'BEGIN { exit !(w > 0.03) }'; }

lit=$(centre_warmth)
brass "$lit" || fail "the object is not brass at the start: warmth $lit"
key_at 675 155 m  # the panel
black=$(centre_warmth)
brass "$black" && fail "m in the panel: warmth $black, the material is still on"
key_at 200 450 m  # the main view
again=$(centre_warmth)
brass "$again" || fail "m in the main view: warmth $again, the material is still off"
kill -0 "$app" 2>/dev/null || fail "the program ended: $(cat "$work/stderr")"
echo "keys_in_both_windows: ok"
