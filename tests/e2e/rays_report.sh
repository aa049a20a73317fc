#!/usr/bin/env bash
# With the light rays on, every frame of the real program prints the report
# of the lights that are on; a panel edit shows in the next reports.
set -uo pipefail
. "$(dirname "$0")/lib/tarnowel.sh"

e2e_start
[ ! -s "$WORK/stdout" ] || fail "output before the rays are on: $(cat "$WORK/stdout")"

key_in_main r
wait_lines "****** Point *****" 1
sleep 0.3
expected=$(printf '%s\n' "****** Point *****" "Point red:1" "Point  blue:1" "Point  green:1")
[ "$(head -n 4 "$WORK/stdout")" = "$expected" ] || fail "first report: $(head -n 4 "$WORK/stdout" | cat -A)"

# Red "+" of the point row, press and release: red goes to 2.
click_panel 30 48
wait_lines " point add red " 2
wait_lines "Point red:2" 1

# The spot light's report with its start values.
key_in_main s
wait_lines "****** Spot Light  *****" 1
wait_lines "Spot Light cutoff:120" 1
wait_lines "Spot Light constant attenuatiton:1" 1
wait_lines "Spot Light linear attenuation:0" 1

# Every line is one the program prints.
bad=$(grep -vxE '\*\*\*\*\*\* (Point|Spot Light ) \*\*\*\*\*|Point red:(1|1\.5|2)|Point  (blue|green):1| point add red |Spot Light cutoff:120|Spot Light constant attenuatiton:1|Spot Light linear attenuation:0' "$WORK/stdout")
[ -z "$bad" ] || fail "unexpected lines: $bad"

# With every light off and the material off a frame prints nothing.
key_in_main s
key_in_main p
key_in_main m
sleep 0.5
before=$(wc -l <"$WORK/stdout")
key_in_main x
sleep 0.5
[ "$(wc -l <"$WORK/stdout")" -eq "$before" ] || fail "report printed with every light off"

key_in_main Escape
expect_exit 0
echo "rays report: ok"
