#!/usr/bin/env bash
# Builds the program and its model files and starts the demo in the models'
# directory: on the user's display when there is one, otherwise under Xvfb,
# saving a screenshot of the window.
#
# Arguments go to the program: a model file (bash tools/run-demo.sh my.obj),
# named from the directory the script was started in, and GLUT's options.
set -euo pipefail
# The demo runs in the models' directory: a file named is made absolute first.
args=()
for arg in "$@"; do
    if [ -f "$arg" ]; then
        args+=("$(cd "$(dirname "$arg")" && pwd)/$(basename "$arg")")
    else
        args+=("$arg")
    fi
done
set -- ${args[@]+"${args[@]}"}
cd "$(dirname "$0")/.."
. tools/lib.sh

ensure_packages "${BUILD_PACKAGES[@]}"
if [ -z "${DISPLAY:-}" ]; then ensure_packages "${X_PACKAGES[@]}"; fi
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNOWEL_BENCH=OFF >/dev/null
fi
cmake --build build -j "$(nproc)" --target tarnowel models
top=$(pwd)
cd build/models

if [ -n "${DISPLAY:-}" ]; then
    exec ../tarnowel "$@"
fi

start_xvfb
shot="$top/out/tarnowel-screenshot.png"
mkdir -p "$top/out"
../tarnowel "$@" &
app=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tarnowel$' | head -n 1)
sleep 1
# The first frame lights the walls with the lights no frame has set yet; one
# redraw, asked for by a key without a meaning, shows them as they stay.
xdotool mousemove --window "$window" 300 450 key x
sleep 1
import -window "$window" "$shot"
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
echo "No display: ran the demo under Xvfb; screenshot saved to $shot"
