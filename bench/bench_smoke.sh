#!/usr/bin/env bash
# Smoke run of the benchmark suite on small inputs: it must run to the end and
# print every row of its table and its goal lines. Speed is not checked.
# Usage: bench_smoke.sh MAKE_BENCH_INPUTS BENCH_SUITE [MODELS_DIR]
set -euo pipefail
make_inputs=$1 suite=$2 models=${3:-}

work=$(mktemp -d /tmp/kiv-bench-smoke-XXXXXX)
trap 'rm -rf "$work"' EXIT

"$make_inputs" "$work" --scale 0.005
args=(--inputs "$work" --repeat 1 --scale 0.005 --prime 16)
[ -n "$models" ] && [ -f "$models/woman.obj" ] && args+=(--models "$models")
"$suite" "${args[@]}" >"$work/table.txt"
cat "$work/table.txt"

fail() { echo "bench smoke: $*" >&2; exit 1; }
# A row whose child crashed or ended the process says FAILED; the peer
# loaders' own failures are theirs.
! grep 'FAILED' "$work/table.txt" | grep -vqE ' (tinyobjloader|fast_obj|assimp) ' || fail "a measurement failed"
for task in 'read()' kivReadOBJ 'kivParseOBJ (text in memory)' 'kivFacetNormals+VertexNormals(90)' kivFitToUnitCube kivPlanarTexCoords \
            kivSphereMapTexCoords kivWriteOBJ 'fprintf("%f") writer' kivWeldVertices 'plain quadratic scan'; do
    grep -qF " $task " "$work/table.txt" || fail "no row for $task"
done
for input in torus_vtn.obj quads_v.obj scene.obj scene_export.obj libraries.obj groups.obj usemtl.obj; do
    grep -q "^$input .*kivReadOBJ" "$work/table.txt" || fail "no kivReadOBJ row for $input"
done
for input in torus_vtn.obj quads_v.obj scene_export.obj; do
    for task in 'kivReadOBJ 1 thread' 'kivReadOBJ 2 threads' 'kivReadOBJ 4 threads' 'kivReadOBJ 8 threads' 'kivReadOBJ all threads'; do
        grep -q "^$input .* $task" "$work/table.txt" || fail "no row for $task on $input"
    done
    grep -q "^  [a-z ]* kivReadOBJ $input on 2 to all threads: peak" "$work/table.txt" || fail "no thread peak goal for $input"
done
for task in 'kivReadOBJ 1 thread' 'kivReadOBJ 8 threads' 'kivReadOBJ all threads'; do
    grep -q "^blanks.obj .* $task" "$work/table.txt" || fail "no row for $task on blanks.obj"
done
for goal in 'at least 5x the 1-thread throughput' 'faster than read() of the file on one thread' \
            'at least 3x the fastest multi-threaded peer'; do
    grep -qF "kivReadOBJ torus_vtn.obj on 8 threads: $goal" "$work/table.txt" || fail "no goal line: $goal"
done
grep -q '^Goals' "$work/table.txt" || fail "no goal lines"
! grep -Eq '^  (met|missed|not measured) +$' "$work/table.txt" || fail "a goal line without text"
echo "bench smoke: ok"
