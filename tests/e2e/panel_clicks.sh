#!/usr/bin/env bash
# Keys and left clicks in the real program: the panel's rows and spot block
# follow the lights, and colour clicks print their lines, twice per click.
set -uo pipefail
. "$(dirname "$0")/lib/tarnowel.sh"

RED=255,0,0
GREY=128,128,128

e2e_start

# Start: the point row only, no spot block.
shot
same_colour "$(pixel 36 50)" $RED || fail "no point row at start"
same_colour "$(pixel 36 14)" $GREY || fail "ambient row at start"
same_colour "$(pixel 36 34)" $GREY || fail "directional row at start"
[ "$(panel_white_count 0 226 200 74)" -eq 0 ] || fail "spot block at start"

# A key over the main view and one over the panel act alike.
key_in_main a
wait_panel 36 14 $RED
key_in_panel d
wait_panel 36 34 $RED

# The spot switch brings the spot row and the spot block.
click_panel 170 70
wait_panel 36 74 $RED
wait_panel_white 0 226 200 74 "-gt 150"

# Red "+" of the ambient, directional and point rows: each click is a press
# and a release, so each line comes twice.
click_panel 30 8
wait_lines " ambient add red: " 2
click_panel 30 28
wait_lines "directional add " 2
click_panel 30 48
wait_lines " point add red " 2
# The point row's red "-" and its white swatch, which prints nothing.
click_panel 30 60
wait_lines " point subtract red " 2
click_panel 90 50
sleep 0.3
expected=$(printf '%s\n' " ambient add red: " " ambient add red: " "directional add " "directional add " \
    " point add red " " point add red " " point subtract red " " point subtract red ")
[ "$(cat "$WORK/stdout")" = "$expected" ] || fail "console: $(cat -A "$WORK/stdout")"
[ "$(tail -c 1 "$WORK/stdout" | od -An -c | tr -d ' ')" = '\n' ] || fail "last line not ended"

# Switching the spot light off takes its row and block away.
key_in_main s
wait_panel 36 74 $GREY
wait_panel_white 0 226 200 74 "-eq 0"

key_in_main Escape
expect_exit 0
echo "panel clicks: ok"
