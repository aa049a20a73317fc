#!/usr/bin/env bash
# Takes the README's gallery of the real program: builds it and its model
# files in build-shots/, runs it under an X server of its own, drives it with
# keys, panel clicks and clicks in the view at a person's pace (press, a
# tenth of a second, release) and with the right-button menu as the
# end-to-end tests choose from it, and writes palette PNGs into docs/images/,
# or into the directory given as the only argument.
#
# Every step has to show: on screen, or on the console where a step changes
# nothing visible (the spot cutoff above 90 degrees, which OpenGL refuses).
# A step that does not take effect stops the script with its name.
set -euo pipefail
cd "$(dirname "$0")/.."
# The end-to-end tests' helpers (and tools/lib.sh): their X server, start-up
# and menu choice serve here too.
. tests/e2e/lib/tarnowel.sh

# The few helpers defined again below replace the shared ones of the same
# name: this script's failures show the program's error stream, its
# captures are raw pictures of the whole main window, and its clicks take a
# person's pace.
fail() {
    echo "screenshots: $*" >&2
    if [ -s "${WORK:-/nonexistent}/stderr" ]; then sed 's/^/  tarnowel: /' "$WORK/stderr" >&2; fi
    exit 1
}

top=$(pwd)
out=${1:-docs/images}
mkdir -p "$out"
out=$(cd "$out" && pwd)

ensure_packages "${BUILD_PACKAGES[@]}" "${X_PACKAGES[@]}" pngquant fonts-dejavu-core
if [ ! -f build-shots/CMakeCache.txt ]; then
    cmake -S . -B build-shots -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNOWEL_BENCH=OFF >/dev/null
fi
if ! log=$(cmake --build build-shots -j "$(nproc)" --target tarnowel models 2>&1); then
    echo "$log" >&2
    fail "the build failed"
fi
export TARNOWEL_BINARY=$top/build-shots/tarnowel
export TARNOWEL_MODELS_DIR=$top/build-shots/models

# The X server and the scratch directory $WORK, both gone with the program
# when the script ends.
APP_PID=
e2e_xvfb

# The main window; the panel's corner in it is (PANEL_X, PANEL_Y), and panel
# coordinates are the panel's own.
WIDTH=800
HEIGHT=600

# ---- The program ----------------------------------------------------------

# Starts the program in the models' directory and waits until both windows
# are mapped and the panel has drawn. The main window goes to the screen's
# corner, where a capture holds all of it.
start_program() {
    e2e_launch
    e2e_find_windows
    local i
    xdotool windowmove "$MAIN" 0 0
    for i in $(seq 1 51); do
        [ "$i" -le 50 ] || fail "the main window did not move to the screen's corner"
        xwininfo -id "$MAIN" | grep -q 'Absolute upper-left X: *0$' && break
        sleep 0.1
    done
    # The panel's ambient switch is white whatever the lights.
    for i in $(seq 1 51); do
        [ "$i" -le 50 ] || fail "the panel never drew"
        grab "$WORK/now.rgb"
        [ "$(pixel "$WORK/now.rgb" $((PANEL_X + 170)) $((PANEL_Y + 7)))" = "255,255,255" ] && break
        sleep 0.1
    done
    settle
}

# Ends the program with Escape, as a person would; it must quit cleanly.
stop_program() {
    key Escape
    local i status=0
    for i in $(seq 1 50); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.1
    done
    wait "$APP_PID" || status=$?
    APP_PID=
    [ "$status" -eq 0 ] || fail "tarnowel ended with status $status on Escape"
    if [ -s "$WORK/stderr" ]; then fail "tarnowel wrote on its error stream"; fi
}

# ---- Pictures -------------------------------------------------------------

# Captures the main window, panel included, as raw RGB bytes.
grab() {
    import -window "$MAIN" -depth 8 "rgb:$1" 2>/dev/null || fail "cannot capture the window"
}

# Prints "r,g,b" of window pixel (x, y) of a raw capture.
pixel() {
    od -An -tu1 -j $((($3 * WIDTH + $2) * 3)) -N3 "$1" | awk '{ print $1 "," $2 "," $3 }'
}

# Waits until two captures a fifth of a second apart agree, and leaves the
# picture in $WORK/now.rgb.
settle() {
    local i
    grab "$WORK/now.rgb"
    for i in $(seq 1 50); do
        sleep 0.2
        grab "$WORK/next.rgb"
        cmp -s "$WORK/now.rgb" "$WORK/next.rgb" && return 0
        mv "$WORK/next.rgb" "$WORK/now.rgb"
    done
    fail "the picture never settled"
}

# Prints a checksum of the rectangle "x y width height" of a raw capture.
region_sum() {
    convert -size "${WIDTH}x${HEIGHT}" -depth 8 "rgb:$1" -crop "$4x$5+$2+$3" -depth 8 rgb:- | md5sum
}

# Succeeds when two captures differ; inside $REGION when that is set.
changed() {
    if [ -z "${REGION:-}" ]; then
        if cmp -s "$1" "$2"; then return 1; fi
        return 0
    fi
    local x y w h
    read -r x y w h <<<"$REGION"
    [ "$(region_sum "$1" "$x" "$y" "$w" "$h")" != "$(region_sum "$2" "$x" "$y" "$w" "$h")" ]
}

# step WHAT COMMAND...: runs the command and waits until the picture changes
# (inside REGION="x y width height" when that is set), then until it settles.
step() {
    local what=$1 i
    shift
    cp "$WORK/now.rgb" "$WORK/before.rgb"
    "$@"
    for i in $(seq 1 50); do
        sleep 0.1
        grab "$WORK/now.rgb"
        if changed "$WORK/before.rgb" "$WORK/now.rgb"; then
            settle
            return 0
        fi
    done
    fail "$what: nothing changed on screen${REGION:+ in the rectangle $REGION}"
}

# A frame lights the walls with the lights of the frame before it, so the
# first frame after a change of lights is not yet the picture that stays;
# a key without a meaning asks for one more.
redraw() {
    key x
    sleep 0.3
    settle
}

# save FILE [CONVERT ARGS...]: writes the last capture, through the given
# ImageMagick arguments (a crop, a scale), as a palette PNG without time stamps.
save() {
    local file=$1
    shift
    convert -size "${WIDTH}x${HEIGHT}" -depth 8 "rgb:$WORK/now.rgb" "$@" png:- | to_palette "$file"
}
to_palette() {
    pngquant --nofs --strip --speed 1 256 - >"$1" || fail "cannot write $1"
}

# ---- The console ----------------------------------------------------------

# Waits until the console's latest line starting with LABEL reads LABEL VALUE.
wait_report() {
    local label=$1 value=$2 i last=
    for i in $(seq 1 50); do
        last=$(grep -F -- "$label" "$WORK/stdout" | tail -n 1) || true
        [ "$last" = "$label$value" ] && return 0
        sleep 0.1
    done
    fail "the console's last \"$label\" line is \"$last\", not \"$label$value\""
}

# ---- Input ----------------------------------------------------------------

# A key typed with the pointer over the main view.
key() {
    xdotool mousemove --window "$MAIN" 300 450
    xdotool keydown "$1"
    sleep 0.1
    xdotool keyup "$1"
}

# A left click at window, or panel, coordinates.
click() {
    xdotool mousemove --window "$MAIN" "$1" "$2"
    sleep 0.1
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
}
click_panel() {
    click $((PANEL_X + $1)) $((PANEL_Y + $2))
}

# Panel places: the letter column selects a light; the switches; the zoom-in
# box; the "-" column of the spot block.
LETTER_X=10
DIRECTIONAL_ROW=34
POINT_ROW=54
SPOT_ROW=74
SPOT_SWITCH=(170 70)
ZOOM_IN=(170 110)
CUTOFF_DOWN=(150 250)
CONSTANT_DOWN=(150 270)

# Menu places: the top menu's triggers, and the dwarf's entry in the models
# menu ("Shapes" comes first).
MODELS=1
MATERIALS=2
DWARF=3

# Seen from the start camera, a scene point (x, y) at the lights' height
# after a click (z = 2) lies 86.6 pixels a unit from the window's centre;
# prints the rectangle around it that its light's marker falls in.
near() {
    awk -v x="$1" -v y="$2" 'BEGIN { printf "%d %d 120 120\n", 400 + 86.6 * x - 60, 300 - 86.6 * y - 60 }'
}

# place ROW X Y: selects a light in the panel's letter column, then clicks the
# view where the placement grid (50 pixels a unit from the window's centre)
# gives the scene position (X, Y); the marker has to appear near there.
place() {
    local row=$1 x=$2 y=$3
    click_panel $LETTER_X "$row"
    sleep 0.2
    REGION=$(near "$x" "$y") step "placing the light of panel row $row at ($x, $y)" \
        click $((400 + 50 * x + (x > 0 ? 25 : x < 0 ? -25 : 0))) $((300 - 50 * y + (y > 0 ? -25 : y < 0 ? 25 : 0)))
}

# ---- The gallery ----------------------------------------------------------

# The start view: the woman in brass under the point light.
shot_start() {
    start_program
    redraw
    save "$out/start.png"
    stop_program
}

# All four lights on, three of them placed with clicks in the view, with rays,
# legend and markers; and the panel close up in the same state, every light's
# row and the spot block showing.
shot_all_lights() {
    start_program
    step "L: all lights on" key L
    place $DIRECTIONAL_ROW -3 2
    place $SPOT_ROW 0 -2
    place $POINT_ROW 3 -2
    step "r: rays and legend" key r
    redraw
    save "$out/all-lights.png"
    save "$out/panel.png" -crop "200x300+$PANEL_X+$PANEL_Y" +repage -filter point -resize 200%
    stop_program
}

# The spot light switched on in the panel, placed beside the teapot's lid,
# its cutoff brought to 12 degrees and its constant attenuation to 0.2. The
# panel shows no values: with the rays on, the console reports them.
shot_spot() {
    start_program
    step "T: the teapot" key T
    step "the panel's spot switch" click_panel "${SPOT_SWITCH[@]}"
    place $SPOT_ROW -1 1
    step "+: a larger teapot, the lights further forward" key plus
    step "r: rays and the console report" key r
    wait_report "Spot Light cutoff:" 120
    local cutoff=120
    while [ $cutoff -gt 12 ]; do
        click_panel "${CUTOFF_DOWN[@]}"
        cutoff=$((cutoff - 4))
        wait_report "Spot Light cutoff:" $cutoff
    done
    click_panel "${CONSTANT_DOWN[@]}"
    wait_report "Spot Light constant attenuatiton:" 0.6
    click_panel "${CONSTANT_DOWN[@]}"
    wait_report "Spot Light constant attenuatiton:" 0.2
    settle
    step "r: rays off" key r
    redraw
    save "$out/spot.png"
    stop_program
}

# Three material presets from the menu on the dwarf, the camera zoomed in
# with the panel, the point light placed up on the left; side by side.
shot_materials() {
    start_program
    step "the menu's dwarf" choose_menu $MODELS $DWARF
    place $POINT_ROW -1 1
    local i
    for i in 1 2 3 4 5; do
        step "zooming in" click_panel "${ZOOM_IN[@]}"
    done
    # Each preset's name and its entry in the materials menu.
    local preset name entry tiles=()
    for preset in Gold:7 Jade:12 Ruby:15; do
        name=${preset%:*} entry=${preset#*:}
        step "the menu's $name" choose_menu $MATERIALS "$entry"
        redraw
        save "$WORK/$name.png" -crop 220x250+295+170 +repage
        tiles+=(-label "$name" "$WORK/$name.png")
    done
    stop_program
    montage -font DejaVu-Sans -pointsize 16 -fill white -background '#333333' "${tiles[@]}" \
        -tile 3x1 -geometry +4+4 png:- | to_palette "$out/materials.png"
}

echo "Taking the gallery on DISPLAY=$DISPLAY into $out"
shot_start
shot_all_lights
shot_spot
shot_materials
echo "Written: start.png all-lights.png spot.png materials.png panel.png"
