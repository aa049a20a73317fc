#!/usr/bin/env bash
# The right-button menu of the real program, chosen by position: a light
# switch entry twice (its label and id follow the flag), all lights on, Quit.
set -uo pipefail
. "$(dirname "$0")/lib/tarnowel.sh"

RED=255,0,0
GREY=128,128,128
LIGHTS=3
POINT_SWITCH=4
ALL_ON=6
QUIT=4

e2e_start
wait_panel 36 50 $RED

choose_menu $LIGHTS $POINT_SWITCH
wait_panel 36 50 $GREY
# The rebuilt entry now switches the point light on again.
choose_menu $LIGHTS $POINT_SWITCH
wait_panel 36 50 $RED

choose_menu $LIGHTS $ALL_ON
wait_panel 36 14 $RED
wait_panel 36 34 $RED
wait_panel 36 74 $RED
wait_panel_white 0 226 200 74 "-gt 150"

choose_menu $QUIT
expect_exit 0
[ ! -s "$WORK/stderr" ] || fail "stderr: $(cat "$WORK/stderr")"
echo "menu selection: ok"
