#!/usr/bin/env bash
# A key typed over the panel while the main window's pop-up menu is open
# reaches the keyboard handler; freeglut would end the program if the menus
# were changed then. The program goes on, the key takes effect, and the
# menus follow the flags once the pop-up has closed.
set -uo pipefail
. "$(dirname "$0")/lib/tarnowel.sh"

RED=255,0,0
GREY=128,128,128
LIGHTS=3
AMBIENT_SWITCH=2
QUIT=4

e2e_start
wait_panel 36 14 $GREY

xdotool mousemove --window "$MAIN" 100 100 click 3
sleep 0.5
key_in_panel a
sleep 0.5
kill -0 "$APP_PID" 2>/dev/null || fail "tarnowel ended: $(cat "$WORK/stderr")"
# A click in the panel's empty lower part closes the pop-up.
click_panel 100 250
wait_panel 36 14 $RED

# The ambient entry still works after the deferred update: choosing it
# switches the light off again.
choose_menu $LIGHTS $AMBIENT_SWITCH
wait_panel 36 14 $GREY

choose_menu $QUIT
expect_exit 0
[ ! -s "$WORK/stderr" ] || fail "stderr: $(cat "$WORK/stderr")"
echo "keys while the menu is open: ok"
