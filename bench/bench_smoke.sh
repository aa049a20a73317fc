#!/usr/bin/env bash
# Smoke run of the benchmark suite on small inputs: it must run to the end and
# print every row of its table and its goal lines. Speed is not checked.
# Usage: bench_smoke.sh MAKE_BENCH_INPUTS BENCH_SUITE [MODELS_DIR]
set -euo pipefail
make_inputs=$1 suite=$2 models=${3:-}

work=$(mktemp -d /tmp/kiv-bench-smoke-XXXXXX)
trap 'rm -rf "$work"' EXIT

"$make_inputs" "$work" --scale 0.005
args=(--inputs "$work" --repeat 1 --scale 0.005)
[ -n "$models" ] && [ -f "$models/woman.obj" ] && args+=(--models "$models")
"$suite" "${args[@]}" >"$work/table.txt"
cat "$work/table.txt"

fail() { echo "bench smoke: $*" >&2; exit 1; }
# A row whose child crashed or ended the process says FAILED; the peer
# loaders' own failures are theirs.
! grep 'FAILED' "$work/table.txt" | grep -vqE ' (tinyobjloader|assimp) ' || fail "a measurement failed"
for task in 'read()' kivReadOBJ 'kivParseOBJ (text in memory)' 'kivFacetNormals+VertexNormals(90)' kivFitToUnitCube kivPlanarTexCoords \
            kivSphereMapTexCoords kivWriteOBJ 'fprintf("%f") writer' kivWeldVertices 'plain quadratic scan'; do
    grep -qF " $task " "$work/table.txt" || fail "no row for $task"
done
for input in torus_vtn.obj quads_v.obj scene.obj; do
    grep -q "^$input .*kivReadOBJ" "$work/table.txt" || fail "no kivReadOBJ row for $input"
done
grep -q '^Goals' "$work/table.txt" || fail "no goal lines"
! grep -Eq '^  (met|missed|not measured) +$' "$work/table.txt" || fail "a goal line without text"
echo "bench smoke: ok"
