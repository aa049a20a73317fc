#!/usr/bin/env bash
# `cmake --install BUILD --prefix P` installs the program as bin/tarnowel and
# the eight models in share/tarnowel/models. Moved elsewhere and started from
# a directory without models, the installed program finds them from its own
# location and shows the first picture the program shows in the build's
# models directory, pixel for pixel.
set -uo pipefail
. "$(dirname "$0")/lib/tarnowel.sh"
: "${TARNOWEL_BUILD_DIR:?TARNOWEL_BUILD_DIR is not set}"

e2e_xvfb
"${CMAKE_COMMAND:-cmake}" --install "$TARNOWEL_BUILD_DIR" --prefix "$WORK/prefix" --component tarnowel >"$WORK/install.log" 2>&1 ||
    fail "the install failed: $(cat "$WORK/install.log")"
mv "$WORK/prefix" "$WORK/moved"

expected=$(cd "$TARNOWEL_MODELS_DIR" && ls *.obj *.mtl | sort)
installed=$(cd "$WORK/moved/share/tarnowel/models" && ls | sort)
[ "$installed" = "$expected" ] || fail "installed models: $installed; expected: $expected"
[ "$(ls "$WORK/moved/share/tarnowel/models" | wc -l)" -eq 16 ] || fail "not the eight models and their libraries"
[ -x "$WORK/moved/bin/tarnowel" ] || fail "no bin/tarnowel"

e2e_launch
first_picture "$WORK/build.png"
stop_program

# The sanitizer build links the GL driver from the build tree (see the
# top-level CMakeLists.txt); the installed copy finds it there too.
prefix=()
[ -d "$TARNOWEL_BUILD_DIR/dri" ] && prefix=(env "LD_LIBRARY_PATH=$TARNOWEL_BUILD_DIR/dri${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}")
mkdir "$WORK/elsewhere"
E2E_PROGRAM=$WORK/moved/bin/tarnowel e2e_launch "$WORK/elsewhere" ${prefix[@]+"${prefix[@]}"}
first_picture "$WORK/installed.png"
differ=$(pictures_differ_by "$WORK/build.png" "$WORK/installed.png")
[ "$differ" = 0 ] || fail "the installed program's first picture differs from the build's in $differ pixels"
# A model chosen from the menu is read from the installed models too:
# Models > Book; a model that could not be read would end the program.
choose_menu 1 9
e2e_wait_idle
stop_program
[ ! -s "$WORK/stderr" ] || fail "unexpected error output '$(cat "$WORK/stderr")'"

echo "installed_program: ok"
