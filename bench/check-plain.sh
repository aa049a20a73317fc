#!/usr/bin/env bash
# Checks the suite's read figures against plain processes: each plain driver
# (bench/plain_read.cpp, one program per loader) does nothing but the read
# the suite's child times. Round by round, on one CPU, it runs every driver
# once in shuffled order, each after the same memory priming as a child of
# the suite, then the suite's read rows of the same file once; it prints the
# medians and, per loader, the ratio to read() both ways and how far apart
# they are.
# Usage: bash bench/check-plain.sh [FILE] (default torus_vtn.obj)
# Environment: BENCH_BUILD_CPUS (CPUs for the build, default all),
# BENCH_BUILD_DIR (build-bench), BENCH_SCALE (1), BENCH_CPU (the
# CPU, default the last), BENCH_ROUNDS (9), BENCH_PRIME_MB (512, as the
# suite), BENCH_TOLERANCE (per cent by which the two ratios may differ, 10).
# Exit status 1 when a loader's ratios differ by more than the tolerance.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/lib.sh
. bench/bench-lib.sh

build=${BENCH_BUILD_DIR:-build-bench}
scale=${BENCH_SCALE:-1}
cpu=${BENCH_CPU:-$(($(nproc) - 1))}
rounds=${BENCH_ROUNDS:-9}
prime=${BENCH_PRIME_MB:-512}
tolerance=${BENCH_TOLERANCE:-10}
file=${1:-torus_vtn.obj}

loaders=(raw kiv parse)
bench_build "$build" bench_suite make_bench_inputs plain_read_raw plain_read_kiv plain_read_parse
for peer in tinyobjloader assimp; do
    if cmake --build "$build" --target "plain_read_$peer" >/dev/null 2>&1; then loaders+=("$peer"); fi
done
inputs=$(bench_inputs "$build" "$scale")
path="$inputs/$file"
[ -f "$path" ] || { echo "check-plain: no input $path" >&2; exit 2; }

declare -A task=([raw]='read()' [kiv]='kivReadOBJ' [parse]='kivParseOBJ (text in memory)'
                 [tinyobjloader]='tinyobjloader' [assimp]='assimp (no post-processing)')
only=""
for loader in "${loaders[@]}"; do only+="${only:+,}read/$loader/$file"; done

work=$(mktemp -d /tmp/kiv-check-plain-XXXXXX)
trap 'rm -rf "$work"' EXIT
pin() { taskset -c "$cpu" "$@"; }

echo "check-plain: $file on CPU $cpu, $rounds rounds, $prime MB primed before each process" >&2
pin "$build/bench/plain_read_raw" "$path" >/dev/null  # the file in the page cache
for round in $(seq "$rounds"); do
    for loader in $(printf '%s\n' "${loaders[@]}" | shuf); do
        pin "$build/bench/plain_read_raw" --prime "$prime" >/dev/null
        start=$EPOCHREALTIME
        line=$(pin "$build/bench/plain_read_$loader" "$path")
        end=$EPOCHREALTIME
        # seconds of the read, seconds of the whole process
        echo "$round $loader ${line%% *} $(echo "$end - $start" | bc)" >>"$work/plain"
    done
    pin "$build/bench/bench_suite" --inputs "$inputs" --only "$only" --repeat 1 --prime "$prime" \
        --log "$work/suite.log" | bench_rows | sed "s/^/$round\t/" >>"$work/suite"
done

# Figures of a loader: plain read, plain whole process, suite, each ms by
# round; the ratios to read() are taken round by round (the runs of a round
# stand close together in time), their medians compared.
plainms() { awk -v l="$1" -v c="$2" '$2 == l { print $1, $c * 1000 }' "$work/plain"; }
suitems() { awk -F '\t' -v f="$file" -v t="${task[$1]}" '$2 == f && $3 == t { print $1, $4 }' "$work/suite"; }
median() { awk '{ print $2 }' | bench_median; }
ratios() {  # ROUNDS-MS ROUNDS-MS-OF-READ: the ratio in every round that has both
    awk 'NR == FNR { raw[$1] = $2; next } ($1 in raw) && raw[$1] > 0 { print $1, $2 / raw[$1] }' "$2" "$1"
}
plainms raw 3 >"$work/raw.plain"
suitems raw >"$work/raw.suite"

printf '\n%s, medians of %d rounds on CPU %d (ms; ratio = time / read()'"'"'s time in the same round and kind of run)\n' \
    "$file" "$rounds" "$cpu"
printf '%-30s %11s %13s %9s %12s %12s %11s\n' loader 'plain read' 'plain process' suite 'plain ratio' 'suite ratio' difference
status=0
for loader in "${loaders[@]}"; do
    plainms "$loader" 3 >"$work/l.plain"
    plainms "$loader" 4 >"$work/l.whole"
    suitems "$loader" >"$work/l.suite"
    read=$(median <"$work/l.plain") whole=$(median <"$work/l.whole") suite=$(median <"$work/l.suite")
    pr=$(ratios "$work/l.plain" "$work/raw.plain" | median) sr=$(ratios "$work/l.suite" "$work/raw.suite" | median)
    line=$(awk -v r="$read" -v w="$whole" -v s="$suite" -v pr="$pr" -v sr="$sr" -v tol="$tolerance" '
        BEGIN {
            if (s == "" || r == "" || pr == "" || sr == "") { printf "%11s %13s %9s %12s %12s %11s\n", r, w, s, "-", "-", "no figure"; exit 2 }
            d = (sr / pr - 1) * 100
            printf "%11.1f %13.1f %9.1f %12.2f %12.2f %+10.1f%%%s\n", r, w, s, pr, sr, d, (d > tol || d < -tol) ? "  DIFFER" : ""
            exit (d > tol || d < -tol) ? 1 : 0
        }') || status=1
    printf '%-30s %s\n' "${task[$loader]}" "$line"
done
if [ "$status" -eq 0 ]; then
    echo "check-plain: the suite agrees with the plain processes within ${tolerance}%"
else
    echo "check-plain: the suite and the plain processes differ by more than ${tolerance}%" >&2
fi
exit "$status"
