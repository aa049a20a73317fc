#!/usr/bin/env bash
# Cuts the generated model files into small seed pieces for the fuzz corpus:
# from each OBJ file three windows of 40 lines (the start, the first group
# with its faces, and a stretch of faces further on), with the mtllib line
# pointed at a.mtl, which the OBJ fuzz target writes beside its input; each
# MTL file is taken whole.
#
#   fuzz/cut_models.sh [MODELS_DIR]   (default build/models)
set -euo pipefail
cd "$(dirname "$0")/.."
models=${1:-build/models}
[ -f "$models/woman.obj" ] || { echo "no models in $models (build the models target)" >&2; exit 1; }

for obj in "$models"/*.obj; do
    name=$(basename "$obj" .obj)
    lines=$(wc -l <"$obj")
    group=$(grep -n -m1 '^g' "$obj" | cut -d: -f1 || echo 1)
    later=$(awk -v from=$((lines * 2 / 3)) 'NR > from && /^f/ {print NR; exit}' "$obj")
    n=0
    for start in 1 "$group" "${later:-1}"; do
        n=$((n + 1))
        sed -n "${start},$((start + 39))p" "$obj" | sed 's/^mtllib .*/mtllib a.mtl/' >"fuzz/corpus/obj/cut-$name-$n.obj"
    done
done
for mtl in "$models"/*.mtl; do
    cp "$mtl" "fuzz/corpus/mtl/model-$(basename "$mtl")"
done
du -sh fuzz/corpus
