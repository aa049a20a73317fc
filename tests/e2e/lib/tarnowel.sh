# Helpers of the end-to-end scripts (sourced, not run): the real tarnowel on
# an X server of its own, driven with xdotool, seen through screenshots and
# its standard output.
#
# Needs TARNOWEL_BINARY and TARNOWEL_MODELS_DIR. Window coordinates are the
# main window's, origin top-left; panel coordinates are the panel's, which
# sits at (575, 5) in the main window. Screenshots are of the panel window
# alone, so their pixels are in panel coordinates.

E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
. "$E2E_ROOT/tools/lib.sh"

PANEL_X=575
PANEL_Y=5

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

e2e_cleanup() {
    [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null && wait "$APP_PID" 2>/dev/null
    stop_xvfb
    [ -n "${WORK:-}" ] && rm -rf "$WORK"
    return 0
}

# An X server of this script's own (DISPLAY), a scratch directory $WORK, and
# both ended with the program when the script exits.
e2e_xvfb() {
    WORK=$(mktemp -d)
    start_xvfb || fail "no X server"
    trap e2e_cleanup EXIT
}

# e2e_launch [DIR [PREFIX...]]: starts the program in DIR (the models
# directory by default), through PREFIX when given (an env call, a wrapper),
# in the background as APP_PID, with the arguments of the array E2E_ARGS
# when it is set. The program is $E2E_PROGRAM when that is set, else
# $TARNOWEL_BINARY. Its standard output goes to $WORK/stdout, or to
# $E2E_STDOUT when that is set; its standard error to $WORK/stderr.
e2e_launch() {
    : "${TARNOWEL_BINARY:?TARNOWEL_BINARY is not set}" "${TARNOWEL_MODELS_DIR:?TARNOWEL_MODELS_DIR is not set}"
    local dir=${1:-$TARNOWEL_MODELS_DIR}
    [ $# -gt 0 ] && shift
    (cd "$dir" && exec "$@" "${E2E_PROGRAM:-$TARNOWEL_BINARY}" ${E2E_ARGS[@]+"${E2E_ARGS[@]}"}) \
        >"${E2E_STDOUT:-$WORK/stdout}" 2>"$WORK/stderr" &
    APP_PID=$!
}

# Waits for the program's main window and its panel: MAIN and PANEL.
e2e_find_windows() {
    local i
    MAIN= PANEL=
    for i in $(seq 1 300); do
        MAIN=$(xdotool search --onlyvisible --name '^Tarnowel$' 2>/dev/null | head -1 || true)
        [ -n "$MAIN" ] && PANEL=$(xwininfo -children -id "$MAIN" | awk '/ 200x300\+575\+5 / { print $1; exit }' || true)
        [ -n "$PANEL" ] && break
        kill -0 "$APP_PID" 2>/dev/null || fail "tarnowel ended at start: $(cat "$WORK/stderr")"
        sleep 0.1
    done
    [ -n "$PANEL" ] || fail "no Tarnowel window with a 200 x 300 panel at (575, 5)"
}

# Starts an X server and the program in the models directory; returns once
# the first panel frame is on screen.
e2e_start() {
    e2e_xvfb
    e2e_launch
    e2e_find_windows
    # The switch icons are drawn whatever the flags: the ambient switch's white.
    wait_panel 166 7 255,255,255
}

# Waits until the program has used no processor time for a while: the events
# sent so far are handled and the frames they asked for drawn.
e2e_wait_idle() {
    local i last="" now quiet=0
    for i in $(seq 1 3000); do
        if ! kill -0 "$APP_PID" 2>/dev/null; then
            local status=0
            wait "$APP_PID" || status=$?
            APP_PID=""
            fail "tarnowel ended (exit status $status)"
        fi
        now=$(awk '{print $14 + $15}' "/proc/$APP_PID/stat")
        if [ "$now" = "$last" ]; then
            quiet=$((quiet + 1))
            [ "$quiet" -ge 3 ] && return 0
        else
            quiet=0
        fi
        last=$now
        sleep 0.05
    done
    fail "tarnowel stayed busy for minutes"
}

# Takes a screenshot of the panel into $WORK/shot.png.
shot() {
    import -window "$PANEL" "$WORK/shot.png" 2>/dev/null
}

# Prints "r,g,b" of panel pixel (x, y) in the last screenshot.
pixel() {
    convert "$WORK/shot.png" -format \
        "%[fx:int(255*p{$1,$2}.r+0.5)],%[fx:int(255*p{$1,$2}.g+0.5)],%[fx:int(255*p{$1,$2}.b+0.5)]" info:
}

# Prints the number of white pixels in a panel rectangle x y width height of the last screenshot.
panel_white_count() {
    convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage \
        -fill black +opaque white -format '%[fx:int(mean*w*h+0.5)]' info:
}

same_colour() {
    awk -v a="$1" -v b="$2" 'BEGIN { split(a, p, ","); split(b, q, ",");
        for (i = 1; i <= 3; i++) { d = p[i] - q[i]; if (d > 3 || d < -3) exit 1 } }'
}

# Waits until panel pixel (x, y) has colour r,g,b (within 3 per channel).
wait_panel() {
    local i actual=
    for i in $(seq 1 50); do
        shot
        actual=$(pixel "$1" "$2")
        same_colour "$actual" "$3" && return 0
        sleep 0.1
    done
    fail "panel pixel ($1, $2) is $actual, expected $3"
}

# Waits until the white pixel count of a panel rectangle satisfies a test
# such as "-gt 100" or "-eq 0".
wait_panel_white() {
    local i count=
    for i in $(seq 1 50); do
        shot
        count=$(panel_white_count "$1" "$2" "$3" "$4")
        [ "$count" $5 ] && return 0
        sleep 0.1
    done
    fail "white pixels in panel rectangle $1 $2 $3 $4: $count, expected $5"
}

# Types a key with the pointer over the main view, or over the panel.
key_in_main() {
    xdotool mousemove --window "$MAIN" 300 450 key "$1"
}
key_in_panel() {
    xdotool mousemove --window "$MAIN" $((PANEL_X + 100)) $((PANEL_Y + 200)) key "$1"
}

# A left click (press and release at one place) at panel or window coordinates.
click_panel() {
    xdotool mousemove --window "$MAIN" $((PANEL_X + $1)) $((PANEL_Y + $2)) click 1
}
click_main() {
    xdotool mousemove --window "$MAIN" "$1" "$2" click 1
}

# Chooses an entry of the pop-up menu by position: a right click at window
# (100, 100) opens the top menu there, entries 25 pixels high; with a second
# argument the first names a sub-menu trigger and the second the entry in
# the sub-menu, which opens level with its trigger, right of the top menu.
# Chosen with a left click, as freeglut selects sub-menu entries only so.
choose_menu() {
    local top=$1 sub=${2:-} X Y SCREEN WINDOW
    xdotool mousemove --window "$MAIN" 100 100
    sleep 0.2
    eval "$(xdotool getmouselocation --shell)"
    xdotool click 3
    sleep 0.4
    xdotool mousemove $((X + 50)) $((Y + 13 + 25 * (top - 1)))
    sleep 0.4
    if [ -n "$sub" ]; then
        xdotool mousemove $((X + 200)) $((Y + 13 + 25 * (top - 1)))
        sleep 0.4
        xdotool mousemove $((X + 200)) $((Y + 13 + 25 * (top - 1) + 25 * (sub - 1)))
        sleep 0.4
    fi
    xdotool click 1
}

# Waits for the program to end and fails unless its exit status is $1.
expect_exit() {
    local i status
    for i in $(seq 1 50); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$APP_PID" 2>/dev/null && fail "tarnowel still runs"
    wait "$APP_PID"
    status=$?
    APP_PID=
    [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"
}

# Waits until $WORK/stdout holds at least $2 lines equal to $1.
wait_lines() {
    local i count=0
    for i in $(seq 1 50); do
        count=$(grep -cxF -- "$1" "$WORK/stdout")
        [ "$count" -ge "$2" ] && return 0
        sleep 0.1
    done
    fail "\"$1\" printed $count times, expected $2"
}

# first_picture FILE: once the program has started, the main window (the
# panel in it) as the demo shows it: after one redraw asked for by a key
# without a meaning, which lights the walls as the lights stay.
first_picture() {
    e2e_find_windows
    wait_panel 166 7 255,255,255
    xdotool mousemove --window "$MAIN" 300 450 key x
    e2e_wait_idle
    import -window "$MAIN" "$1" 2>/dev/null || fail "no picture of the main window"
}

# Number of pixels that differ between two pictures of one size.
pictures_differ_by() {
    compare -metric AE "$1" "$2" null: 2>&1 || true
}

# stop_program: Escape over the main view, and the clean end it gives.
stop_program() {
    xdotool mousemove --window "$MAIN" 300 450 key Escape
    expect_exit 0
}
