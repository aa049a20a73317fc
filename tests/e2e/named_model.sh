#!/usr/bin/env bash
# `tarnowel MODEL.obj` shows the file named: read as the built-in models are
# (fitted, vertex normals at 90 degrees, its material library from beside
# it), shown at start and offered as a ninth row of the models menu. The
# named file is a copy of the woman model under another name in another
# directory, so the first picture must be the plain program's own, and
# choosing the ninth row after another model must bring it back.
set -uo pipefail
. "$(dirname "$0")/lib/tarnowel.sh"

e2e_xvfb
mkdir "$WORK/mine"
cp "$TARNOWEL_MODELS_DIR/woman.obj" "$WORK/mine/My Figure.obj"
cp "$TARNOWEL_MODELS_DIR/woman.mtl" "$WORK/mine/"

e2e_launch
first_picture "$WORK/plain.png"
stop_program

E2E_ARGS=("$WORK/mine/My Figure.obj")
e2e_launch
first_picture "$WORK/named.png"
differ=$(pictures_differ_by "$WORK/plain.png" "$WORK/named.png")
[ "$differ" = 0 ] || fail "the named copy of the woman model shows otherwise than the woman: $differ pixels differ"

# Models > Dwarf (entry 3 of the models menu, after "Shapes" and "Woman"),
# then Models > the ninth model row, entry 10.
choose_menu 1 3
e2e_wait_idle
import -window "$MAIN" "$WORK/dwarf.png"
[ "$(pictures_differ_by "$WORK/plain.png" "$WORK/dwarf.png")" != 0 ] || fail "choosing the dwarf changed nothing"
choose_menu 1 10
e2e_wait_idle
# The walls take the normal the frame before left: one more redraw.
xdotool mousemove --window "$MAIN" 300 450 key x
e2e_wait_idle
import -window "$MAIN" "$WORK/again.png"
differ=$(pictures_differ_by "$WORK/plain.png" "$WORK/again.png")
[ "$differ" = 0 ] || fail "the ninth row of the models menu does not show the named model: $differ pixels differ"
stop_program
[ ! -s "$WORK/stderr" ] || fail "unexpected error output '$(cat "$WORK/stderr")'"

echo "named_model: ok"
