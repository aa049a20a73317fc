#!/usr/bin/env bash
# A long mixed session of the real program: tens of thousands of keys, panel
# clicks, main-view clicks and menu selections (model switches through all
# eight models among them), sent with xdotool in batches.
#
# Memory: the program runs with a preloaded counter of its live heap blocks
# (lib/heap_count.c). Every few rounds a checkpoint is taken in the same
# scene (model 0 shown, everything drawn); over the checkpoints of the second
# half, after the warm-up, the run fails when the least-squares slope of the
# live blocks or bytes exceeds its bound per thousand commands. Resident
# memory is fitted and reported as well, but it moves by megabytes either way
# as the allocator, the driver and the X library keep or return pages, so it
# does not decide. Open file descriptors and the X windows of the display
# must not grow from the first measured checkpoint to the last, and the
# program must not die.
#
#   long_session_soak.sh [COMMANDS]   (default 24000, a few hundred in a
#                                      sanitizer build; e.g. 200000 by hand)
#
# SOAK_CHECKPOINTS=FILE keeps every checkpoint, warm-up included, one line
# "commands blocks bytes rss_kb" each, for a look at the trend.
#
# The test suite sets TARNOWEL_BINARY and TARNOWEL_MODELS_DIR; by hand they
# default to build-tests/tarnowel and its models directory. It runs on an
# Xvfb of its own.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
export TARNOWEL_BINARY=${TARNOWEL_BINARY:-$root/build-tests/tarnowel}
export TARNOWEL_MODELS_DIR=${TARNOWEL_MODELS_DIR:-$(dirname "$TARNOWEL_BINARY")/models}
[ -x "$TARNOWEL_BINARY" ] || {
    echo "long_session_soak: no program at $TARNOWEL_BINARY (set TARNOWEL_BINARY)" >&2
    exit 1
}
. "$root/tests/e2e/lib/tarnowel.sh"

# A program built with AddressSanitizer runs several times slower and brings
# its own allocator, beside which the counter cannot stand: that build counts
# nothing and leaves leaks to the sanitizer's check at exit (which changes
# the exit status). A leak shows there whatever the session's length, so it
# runs a short one: eight rounds of fifty commands and the menu choices,
# every model read once, every kind of command sent.
sanitized=0
grep -qa __asan_init "$TARNOWEL_BINARY" && sanitized=1
if [ "$sanitized" -eq 1 ]; then
    commands=${1:-400}
    batch=50
else
    commands=${1:-24000}
    batch=800
fi
checkpoint_rounds=2
# Bounds on the fitted growth per thousand commands (a command is one key,
# click or menu choice). The driver's caches still fill now and then after
# the warm-up: a new combination of lights, material and scene compiles its
# state once, a step of up to a few thousand blocks and megabytes, which
# fits at up to about 200 blocks per thousand commands over the measured
# half of the default session. A leak of one small block per command fits
# at over 1000.
blocks_bound=${SOAK_BLOCKS_PER_1000:-400}
bytes_bound=${SOAK_BYTES_PER_1000:-2097152}

fail() {
    echo "long_session_soak: $*" >&2
    if [ -s "$WORK/stderr" ]; then
        echo "--- program's standard error (last lines):" >&2
        tail -n 30 "$WORK/stderr" >&2
    fi
    exit 1
}

e2e_xvfb

launch=(env)
# glibc raises its mmap threshold each time a large block is freed, after
# which the models' arrays come from the heap, where eight models of
# different sizes leave holes: resident memory then creeps by a few MB with
# nothing leaked. A fixed threshold keeps large blocks mapped and returned
# on release.
launch+=("GLIBC_TUNABLES=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.mmap_threshold=131072")
counting=0
if [ "$sanitized" -eq 0 ]; then
    cc -shared -fPIC -O2 -o "$WORK/heap_count.so" "$root/tests/e2e/lib/heap_count.c" ||
        fail "the heap counter did not build"
    launch+=("HEAP_COUNT_FILE=$WORK/heap" "LD_PRELOAD=$WORK/heap_count.so${LD_PRELOAD:+:$LD_PRELOAD}")
    counting=1
fi
# Transparent huge pages move resident memory in 2 MB steps whenever the
# kernel collapses pages in the background; the program runs with them off
# (prctl PR_SET_THP_DISABLE, kept across exec).
case $(uname -m) in
x86_64) prctl=157 ;;
aarch64) prctl=167 ;;
*) prctl="" ;;
esac
if [ -n "$prctl" ] && command -v perl >/dev/null; then
    launch+=(perl -e "syscall($prctl, 41, 1, 0, 0, 0) == 0 or die \"prctl: \$!\\n\"; exec @ARGV" --)
fi

E2E_STDOUT=/dev/null e2e_launch "$TARNOWEL_MODELS_DIR" "${launch[@]}"
e2e_find_windows
window=$MAIN
panel_window=$PANEL

alive() { kill -0 "$APP_PID" 2>/dev/null; }

# xdotool with a clear failure when the program has gone in the meantime.
send() {
    xdotool "$@" && return 0
    if ! alive; then
        local status=0
        wait "$APP_PID" || status=$?
        APP_PID=""
        fail "the program ended during the session (exit status $status)"
    fi
    fail "xdotool failed"
}

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$APP_PID/status"; }
fd_count() { ls "/proc/$APP_PID/fd" | wc -l; }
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

# One selection: open the menu, point at each trigger row in turn (a
# sub-menu opens beside it), then click the final row. Arguments: pairs of
# (menu width, row) for the triggers, then the final row. Each step waits
# until the program has handled the one before: on a busy machine a pointer
# that moves on before a sub-menu is mapped clicks beside it, which closes
# the menu, and the next right click then opens a menu where a later left
# click in the main view may choose "Quit".
menu_pick() {
    local x=$menu_x y=$menu_y
    send mousemove --window "$window" "$x" "$y" click 3
    e2e_wait_idle
    while [ $# -gt 1 ]; do
        send mousemove --window "$window" $((x + 10)) $((y + 2 + $2 * row + row / 2))
        e2e_wait_idle
        x=$((x + $1))
        y=$((y + $2 * row))
        shift 2
    done
    send mousemove --window "$window" $((x + 10)) $((y + 2 + $1 * row + row / 2))
    e2e_wait_idle
    send click 3
    e2e_wait_idle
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
    local model=$1
    next_random
    [ $((r % 3)) -eq 0 ] && shape_menu $((r % 5))
    # shellcheck disable=SC2046
    send mousemove $(main_at 400 300) key --delay 0 o
    model_menu "$model"
    material_menu $((r % 15))
    lights_menu $((1 + r % 5))
}

# The same scene at every checkpoint: model 0 ("Woman") shown, the menu
# opened once and closed, everything drawn.
settle() {
    # shellcheck disable=SC2046
    send key --delay 0 o
    model_menu 0
    # shellcheck disable=SC2046
    send mousemove $(main_at 400 300)
    e2e_wait_idle
}

# Live heap blocks and bytes of the program, as its preloaded counter has them.
heap_counts() {
    if [ "$counting" -eq 1 ]; then od -An -t d8 -N 16 "$WORK/heap" | awk '{print $1, $2}'; else echo "0 0"; fi
}

# A checkpoint in the settled scene, appended to $WORK/checkpoints as
# "commands blocks bytes rss_kb".
checkpoint() {
    settle
    echo "$sent $(heap_counts) $(rss_kb)" >>"$WORK/checkpoints"
}

# Least-squares slope of checkpoint column $1 against the command count, per
# thousand commands, over the checkpoints from $warm_sent on.
fitted_slope() {
    awk -v col="$1" -v from="$warm_sent" '$1 >= from {
            n++; x = $1 / 1000; y = $col; sx += x; sy += y; sxx += x * x; sxy += x * y }
        END { d = n * sxx - sx * sx; if (n < 3 || d == 0) { print "nan"; exit }
              printf "%.1f\n", (n * sxy - sx * sy) / d }' "$WORK/checkpoints"
}

# True when the number $1 is at most $2 (a slope may be negative).
within_bound() { awk -v v="$1" -v b="$2" 'BEGIN { exit !(v != "nan" && v <= b) }'; }

# The colour of panel pixel (x, y) as "r,g,b" (0 to 255).
panel_pixel() {
    import -window "$panel_window" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
        sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

start_time=$(date +%s)
e2e_wait_idle

# The menu geometry above must hold, or every selection would miss: "Turn on
# all lights [L]" must bring up the spot light's row, whose red swatch then
# covers panel pixel (30, 70).
before=$(panel_pixel 30 70)
lights_menu 5
after=$(panel_pixel 30 70)
[ "$after" = "255,0,0" ] ||
    fail "choosing \"Turn on all lights [L]\" from the menu did not show the spot row (pixel $before, then $after)"

# Warm-up: the first half of the session, at least eight rounds so that
# every model is read in it, so that what fills once and then stays (fonts,
# the driver's compiled state for each combination of lights and material,
# the largest model's arrays) is full before the measured half.
warmup=$((commands / 2))
[ "$warmup" -ge $((8 * (batch + 4))) ] || warmup=$((8 * (batch + 4)))
warm_sent=$warmup
sent=0
round=0
: >"$WORK/checkpoints"
# Where the heap is counted, at least six checkpoints after the warm-up, so
# that the slopes are fitted over enough points.
least_measured=1
[ "$counting" -eq 1 ] && least_measured=6
measured=0
while [ "$sent" -lt "$commands" ] || [ "$sent" -lt "$warmup" ] || [ "$measured" -lt "$least_measured" ]; do
    fast_batch "$batch"
    menu_batch $((round % 8))
    sent=$((sent + batch + 4))
    round=$((round + 1))
    e2e_wait_idle
    if [ $((round % checkpoint_rounds)) -eq 0 ]; then
        checkpoint
        if [ "$sent" -ge "$warmup" ]; then
            [ "$measured" -eq 0 ] && { warm_sent=$sent fds0=$(fd_count) windows0=$(window_count); }
            measured=$((measured + 1))
        fi
        read -r _ blocks bytes rss <<<"$(tail -n 1 "$WORK/checkpoints")"
        echo "  $sent commands, $(($(date +%s) - start_time))s: $blocks live blocks, $bytes live bytes, VmRSS $rss kB"
    fi
done
read -r _ blocks1 bytes1 rss1 <<<"$(tail -n 1 "$WORK/checkpoints")"
fds1=$(fd_count)
windows1=$(window_count)
[ -n "${SOAK_CHECKPOINTS:-}" ] && cp "$WORK/checkpoints" "$SOAK_CHECKPOINTS"
elapsed=$(($(date +%s) - start_time))

# Escape ends the program with status 0; in a sanitizer build a leak found
# at exit changes that status.
send mousemove $(main_at 400 300) key Escape
quit_status=0
for _ in $(seq 1 200); do alive || break; sleep 0.05; done
alive && fail "the program did not end on Escape"
wait "$APP_PID" || quit_status=$?
APP_PID=""

blocks_slope=$(fitted_slope 2)
bytes_slope=$(fitted_slope 3)
rss_slope=$(fitted_slope 4)
echo "$sent commands in ${elapsed}s; from $warm_sent commands on, $measured checkpoints:"
echo "  per 1000 commands: live blocks $blocks_slope (bound $blocks_bound), live bytes $bytes_slope (bound $bytes_bound), VmRSS $rss_slope kB (not bounded)"
echo "  at the end: $blocks1 live blocks, $bytes1 live bytes, VmRSS $rss1 kB, $fds1 open file descriptors (first measured $fds0), $windows1 X windows (first measured $windows0)"

status=0
if [ "$quit_status" -ne 0 ]; then
    echo "the program ended with status $quit_status on Escape" >&2
    status=1
fi
if [ "$counting" -eq 0 ]; then
    echo "sanitizer build: the heap is not counted"
else
    if ! within_bound "$blocks_slope" "$blocks_bound"; then
        echo "live heap blocks grow by $blocks_slope per 1000 commands (bound $blocks_bound)" >&2
        status=1
    fi
    if ! within_bound "$bytes_slope" "$bytes_bound"; then
        echo "live heap bytes grow by $bytes_slope per 1000 commands (bound $bytes_bound)" >&2
        status=1
    fi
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
