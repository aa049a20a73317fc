#!/usr/bin/env bash
# A long mixed session of the real program: tens of thousands of keys, panel
# clicks, main-view clicks and menu selections (model switches through all
# eight models among them), sent with xdotool in batches. Resident memory,
# open file descriptors and the X windows of the display are measured after a
# warm-up pass and again at the end, in the same scene; the run fails when
# one of them grows beyond its tolerance or the program dies.
#
#   long_session_soak.sh [COMMANDS]   (default 24000, 8000 in a sanitizer
#                                      build; e.g. 200000 by hand)
#
# The first half of the commands is the warm-up, the second half is measured.
#
# The test suite sets TARNOWEL_BINARY and TARNOWEL_MODELS_DIR; by hand they
# default to build-tests/tarnowel and its models directory. Without DISPLAY
# it starts an Xvfb of its own on :108.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
binary=${TARNOWEL_BINARY:-$root/build-tests/tarnowel}
[ -x "$binary" ] || { echo "long_session_soak: no program at $binary (set TARNOWEL_BINARY)" >&2; exit 1; }
# A program built with AddressSanitizer runs several times slower and keeps
# freed blocks in quarantine, so resident memory says nothing there: that
# build runs a shorter session, skips the memory comparison and leaves leaks
# to the sanitizer's check at exit (which changes the exit status).
sanitized=0
grep -qa __asan_init "$binary" && sanitized=1
if [ "$sanitized" -eq 1 ]; then commands=${1:-8000}; else commands=${1:-24000}; fi
models=${TARNOWEL_MODELS_DIR:-$(dirname "$binary")/models}
rss_tolerance_kb=${SOAK_RSS_TOLERANCE_KB:-10240}
batch=800

work=$(mktemp -d /tmp/tarnowel-soak-XXXXXX)
app=""
xvfb=""
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "long_session_soak: $*" >&2
    if [ -s "$work/stderr" ]; then
        echo "--- program's standard error (last lines):" >&2
        tail -n 30 "$work/stderr" >&2
    fi
    exit 1
}

if [ -z "${DISPLAY:-}" ]; then
    Xvfb :108 -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=:108
    for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

# Transparent huge pages move resident memory in 2 MB steps whenever the
# kernel collapses pages in the background, which looks like growth; the
# program runs with them off (prctl PR_SET_THP_DISABLE, kept across exec) so
# that the figure follows its heap.
launch=()
case $(uname -m) in
x86_64) prctl=157 ;;
aarch64) prctl=167 ;;
*) prctl="" ;;
esac
if [ -n "$prctl" ] && command -v perl >/dev/null; then
    launch=(perl -e "syscall($prctl, 41, 1, 0, 0, 0) == 0 or die \"prctl: \$!\\n\"; exec @ARGV" --)
fi

cd "$models"
# glibc raises its mmap threshold each time a large block is freed, after
# which the models' arrays come from the heap, where eight models of
# different sizes leave holes: resident memory then creeps by a few MB, more
# on some runs, with nothing leaked. A fixed threshold keeps large blocks
# mapped and returned on release, so the figure follows what is live.
GLIBC_TUNABLES=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.mmap_threshold=131072 \
    "${launch[@]}" "$binary" >/dev/null 2>"$work/stderr" &
app=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tarnowel$' | head -n 1) ||
    fail "the main window did not appear"
[ -n "$window" ] || fail "the main window did not appear"

alive() { kill -0 "$app" 2>/dev/null; }

# xdotool with a clear failure when the program has gone in the meantime.
send() {
    xdotool "$@" && return 0
    if ! alive; then
        local status=0
        wait "$app" || status=$?
        app=""
        fail "the program ended during the session (exit status $status)"
    fi
    fail "xdotool failed"
}

# Waits until the program has used no processor time for a while: the events
# sent so far are handled and the frames they asked for drawn.
wait_idle() {
    local last="" now quiet=0
    for _ in $(seq 1 3000); do
        if ! alive; then
            local status=0
            wait "$app" || status=$?
            app=""
            fail "the program ended during the session (exit status $status)"
        fi
        now=$(awk '{print $14 + $15}' "/proc/$app/stat")
        if [ "$now" = "$last" ]; then
            quiet=$((quiet + 1))
            [ "$quiet" -ge 3 ] && return 0
        else
            quiet=0
        fi
        last=$now
        sleep 0.05
    done
    fail "the program stayed busy for minutes"
}

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$app/status"; }
fd_count() { ls "/proc/$app/fd" | wc -l; }
# Every window on the display, the program's menus among them once shown.
window_count() { xwininfo -root -tree | grep -c '^ *0x'; }

# Positions are window pixels of the main window (top-left origin); the
# panel's own coordinates are offset by its place at (575, 5).
main_at() { echo "--window $window $1 $2"; }
panel_at() { main_at "$((575 + $1))" "$((5 + $2))"; }

# The pop-up menu: freeglut opens it with its top-left corner at the pointer
# and keeps it open after the click; rows are 25 pixels high inside a border
# of 2, and a sub-menu opens at the right edge of its parent, its top level
# with the top of its trigger row. A click on a row chooses it.
menu_x=60
menu_y=60
row=25
top_width=148     # widest label "Model Materials"
models_width=96   # widest label "Streetlight"
step=${SOAK_MENU_PAUSE:-0.1}

# xdotool words for one selection: open the menu, point at each trigger row
# in turn (a sub-menu opens beside it), then click the final row. Arguments:
# pairs of (menu width, row) for the triggers, then the final row.
menu_pick() {
    local x=$menu_x y=$menu_y words
    words="mousemove --window $window $x $y click 3 sleep $step"
    while [ $# -gt 1 ]; do
        words+=" mousemove --window $window $((x + 10)) $((y + 2 + $2 * row + row / 2)) sleep $step"
        x=$((x + $1))
        y=$((y + $2 * row))
        shift 2
    done
    words+=" mousemove --window $window $((x + 10)) $((y + 2 + $1 * row + row / 2)) sleep $step click 3 sleep $step"
    echo "$words"
}

# Top menu rows: Models 0, Model Materials 1, Lights 2 (Quit, row 3, is never
# chosen). Models menu: Shapes 0, then the eight models at rows 1 to 8.
# Lights menu: Select 0, the four switches 1 to 4, all lights on 5.
model_menu() { menu_pick "$top_width" 0 "$((1 + $1))"; }
material_menu() { menu_pick "$top_width" 1 "$1"; }
lights_menu() { menu_pick "$top_width" 2 "$1"; }
shape_menu() { menu_pick "$top_width" 0 "$models_width" 0 "$1"; }

# Deterministic pseudo-random numbers, so that every run sends the same session.
seed=20261221
# next_random sets r (no subshell: it runs tens of thousands of times).
next_random() {
    seed=$(( (seed * 1103515245 + 12345) % 2147483648 ))
    r=$(( seed / 65536 ))
}

keys=(a d p s m r B C D S T o L plus minus x c q 1)
panel_targets=(
    "70 170" "70 110" "100 150" "40 150" "70 150"                  # arrow pad
    "170 10" "170 30" "170 50" "170 70"                             # switches
    "150 110" "170 110"                                             # zoom
    "150 250" "150 270" "150 290" "170 250" "170 270" "170 290" "160 230"  # spot
    "10 14" "10 34" "10 54" "10 84"                                 # letters
    "30 8" "30 18" "50 8" "50 18" "70 8" "70 18" "90 14" "110 14" "130 14"  # ambient swatches
    "30 28" "30 38" "50 28" "50 38" "70 28" "70 38" "90 34" "110 34" "130 34"
    "30 48" "30 58" "50 48" "50 58" "70 48" "70 58" "90 54" "110 54" "130 54"
    "100 250" "190 290"                                             # outside every control
)

# One batch of fast commands: keys (over the main view or over the panel),
# panel clicks and main-view clicks, as one xdotool call.
fast_batch() {
    local n=$1 words="" target
    for _ in $(seq 1 "$n"); do
        next_random
        case $((r % 4)) in
        0) words+=" mousemove $(main_at $((r % 500 + 20)) $((r % 560 + 20))) key --delay 0 ${keys[$((r % ${#keys[@]}))]}" ;;
        1) words+=" mousemove $(panel_at 100 200) key --delay 0 ${keys[$((r % ${#keys[@]}))]}" ;;
        2)
            target=${panel_targets[$((r % ${#panel_targets[@]}))]}
            words+=" mousemove $(panel_at $target) mousedown 1 mouseup 1"
            ;;
        3) words+=" mousemove $(main_at $((r % 560)) $((r % 590 + 5))) mousedown 1 mouseup 1" ;;
        esac
    done
    # shellcheck disable=SC2086
    send $words
}

# One menu selection of each kind, the models in turn: now and then a shape
# from the shapes menu, then "o" and a model, so the model is read and drawn.
menu_batch() {
    local model=$1 words=""
    next_random
    [ $((r % 3)) -eq 0 ] && words+="$(shape_menu $((r % 5))) "
    words+="mousemove $(main_at 400 300) key --delay 0 o $(model_menu "$model")"
    words+=" $(material_menu $((r % 15))) $(lights_menu $((1 + r % 5)))"
    # shellcheck disable=SC2086
    send $words
}

# The same scene before both measurements: model 0 ("Woman") shown, the
# menu opened once and closed, everything drawn.
settle() {
    # shellcheck disable=SC2086
    send key --delay 0 o $(model_menu 0) mousemove $(main_at 400 300)
    wait_idle
}

measure() {
    echo "$(rss_kb) $(fd_count) $(window_count)"
}

# The colour of panel pixel (x, y) as "r,g,b" (0 to 255).
panel_window=""
for _ in $(seq 1 600); do
    panel_window=$(xwininfo -id "$window" -children | awk '/^ +0x/ {print $1; exit}')
    [ -n "$panel_window" ] && break
    alive || break
    sleep 0.1
done
panel_pixel() {
    import -window "$panel_window" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
        sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

start_time=$(date +%s)
wait_idle

# The menu geometry above must hold, or every selection would miss: "Turn on
# all lights [L]" must bring up the spot light's row, whose red swatch then
# covers panel pixel (30, 70).
[ -n "$panel_window" ] || fail "the panel sub-window was not found"
before=$(panel_pixel 30 70)
# shellcheck disable=SC2046
send $(lights_menu 5)
wait_idle
after=$(panel_pixel 30 70)
[ "$after" = "255,0,0" ] ||
    fail "choosing \"Turn on all lights [L]\" from the menu did not show the spot row (pixel $before, then $after)"

# Warm-up: the first half of the session, at least eight rounds so that
# every model is read in it, so that what fills once and then stays (fonts, the
# driver's compiled state for each combination of lights and material, the
# largest model's arrays) is full before the first measurement.
warmup=$((commands / 2))
[ "$warmup" -ge $((8 * (batch + 4))) ] || warmup=$((8 * (batch + 4)))
sent=0
round=0
run_rounds() {
    local until=$1
    while [ "$sent" -lt "$until" ]; do
        fast_batch "$batch"
        menu_batch $((round % 8))
        sent=$((sent + batch + 4))
        round=$((round + 1))
        wait_idle
        if [ $((round % 10)) -eq 0 ]; then
            echo "  $sent commands, $(($(date +%s) - start_time))s: VmRSS $(rss_kb) kB"
        fi
    done
}
run_rounds "$warmup"
settle
read -r rss0 fds0 windows0 <<<"$(measure)"
warm_sent=$sent
echo "after a warm-up of $sent commands: VmRSS ${rss0} kB, ${fds0} open file descriptors, ${windows0} X windows"

run_rounds "$commands"
settle
read -r rss1 fds1 windows1 <<<"$(measure)"
elapsed=$(($(date +%s) - start_time))
echo "after $((sent - warm_sent)) more commands (${elapsed}s in all): VmRSS ${rss1} kB, ${fds1} open file descriptors, ${windows1} X windows"

# Escape ends the program with status 0; in a sanitizer build a leak found
# at exit changes that status.
send mousemove $(main_at 400 300) key Escape
quit_status=0
for _ in $(seq 1 200); do alive || break; sleep 0.05; done
alive && fail "the program did not end on Escape"
wait "$app" || quit_status=$?
app=""

status=0
if [ "$quit_status" -ne 0 ]; then
    echo "the program ended with status $quit_status on Escape" >&2
    status=1
fi
if [ "$sanitized" -eq 1 ]; then
    echo "sanitizer build: resident memory not compared"
elif [ "$rss1" -gt $((rss0 + rss_tolerance_kb)) ]; then
    echo "resident memory grew by $((rss1 - rss0)) kB (tolerance ${rss_tolerance_kb} kB)" >&2
    status=1
fi
if [ "$fds1" -gt "$fds0" ]; then
    echo "open file descriptors grew from $fds0 to $fds1" >&2
    status=1
fi
if [ "$windows1" -gt "$windows0" ]; then
    echo "X windows grew from $windows0 to $windows1" >&2
    status=1
fi
[ "$status" -eq 0 ] || fail "resources grew over the session"
echo "long_session_soak: passed"
