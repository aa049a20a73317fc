#!/usr/bin/env bash
# A menu entry chosen at a person's pace (press, about a tenth of a second,
# release) does only what the entry does: the release that ends the choice
# reaches neither the main view, where it would move the selected light,
# nor the panel, where it would move the camera. Each entry chosen here
# changes nothing (the material and the model already shown), so both
# windows must look exactly as before.
set -uo pipefail
. "$(dirname "$0")/lib/tarnowel.sh"

ROW=25       # height of a menu row; rows start 2 pixels below the menu's top
TOP_WIDTH=148  # the top menu, as wide as "Model Materials"
PAUSE=0.12   # between a person's press and release

e2e_start

# Screenshots of the main window (the panel's area included) and the panel.
snap() {
    import -window "$MAIN" "$WORK/main-$1.png" 2>/dev/null
    import -window "$PANEL" "$WORK/panel-$1.png" 2>/dev/null
}

# The number of pixels in which two screenshots differ.
differing() {
    compare -metric AE "$1" "$2" null: 2>&1 | awk '{ print int($1) }'
}

# Once the program has handled everything sent, both windows must look as
# they did in the "before" screenshots.
expect_unchanged() {
    local main panel
    sleep 0.3
    e2e_wait_idle
    snap after
    main=$(differing "$WORK/main-before.png" "$WORK/main-after.png")
    panel=$(differing "$WORK/panel-before.png" "$WORK/panel-after.png")
    [ "$main" = 0 ] && [ "$panel" = 0 ] && return 0
    fail "$1: $main pixels of the main window and $panel of the panel changed"
}

# person_click BUTTON: press, a pause, release, where the pointer is.
person_click() {
    xdotool mousedown "$1"
    sleep "$PAUSE"
    xdotool mouseup "$1"
}

# choose X Y TRIGGER ENTRY: opens the menu with the right button at window
# pixel (X, Y), where its top-left corner then lies, points at row TRIGGER of
# the top menu, whose sub-menu opens to its right level with that row, and
# chooses row ENTRY of the sub-menu with a person's left click.
choose() {
    local x=$1 y=$2 trigger=$3 entry=$4
    local trigger_y=$((y + 2 + trigger * ROW + ROW / 2))
    xdotool mousemove --window "$MAIN" "$x" "$y"
    sleep 0.2
    person_click 3
    sleep 0.3
    xdotool mousemove --window "$MAIN" $((x + 10)) "$trigger_y"
    sleep 0.3
    xdotool mousemove --window "$MAIN" $((x + TOP_WIDTH + 47)) "$trigger_y"
    sleep 0.3
    xdotool mousemove --window "$MAIN" $((x + TOP_WIDTH + 47)) $((trigger_y + entry * ROW))
    sleep 0.3
    person_click 1
}

# Two frames in, the walls are lit by the lights of the frame before them.
key_in_main x
sleep 0.3
e2e_wait_idle
snap before

# "Model Materials" > "Brass" over the main view, at window (295, 139).
choose 100 100 1 0
expect_unchanged "Brass chosen over the main view"

# "Models" > "Woman" over the panel's up arrow: window (645, 125) is panel
# (70, 120).
choose 450 86 0 1
expect_unchanged "Woman chosen over the panel's arrow pad"

kill -0 "$APP_PID" 2>/dev/null || fail "tarnowel ended: $(cat "$WORK/stderr")"
[ ! -s "$WORK/stdout" ] || fail "stdout: $(cat "$WORK/stdout")"
key_in_main Escape
expect_exit 0
echo "menu release: ok"
