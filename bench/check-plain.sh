#!/usr/bin/env bash
# Checks the suite's read figures against plain processes: each plain driver
# (bench/plain_read.cpp, one program per loader) does nothing but the read
# the suite's child times. Round by round, on one CPU, it runs every driver
# once in shuffled order, each after the same memory priming as a child of
# the suite, then the suite's read rows of the same file once; it prints the
# medians and, per loader, the ratio to read() both ways and how far apart
# they are.
# With BENCH_THREAD_CPUS (a set of at least 8 CPUs, as taskset -c takes
# them, apart from BENCH_CPU) each round also runs kivReadOBJ on 8 threads
# and the floor (read_floor: the file's line ends found and the model's
# memory touched on 8 threads, nothing parsed) on that set, and the script
# prints the speed goals of the reader as met or missed: on the scene export
# kivReadOBJ on one thread at most 0.9 of fast_obj's time; on 8 threads at
# least 5 times one thread and within 1.5 times the floor (whole processes,
# ratios taken round by round).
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

threadcpus=${BENCH_THREAD_CPUS:-}

loaders=(raw kiv parse)
bench_build "$build" bench_suite make_bench_inputs plain_read_raw plain_read_kiv plain_read_parse read_floor
for peer in tinyobjloader fast_obj assimp; do
    if cmake --build "$build" --target "plain_read_$peer" >/dev/null 2>&1; then loaders+=("$peer"); fi
done
inputs=$(bench_inputs "$build" "$scale")
path="$inputs/$file"
[ -f "$path" ] || { echo "check-plain: no input $path" >&2; exit 2; }

declare -A task=([raw]='read()' [kiv]='kivReadOBJ' [parse]='kivParseOBJ (text in memory)'
                 [tinyobjloader]='tinyobjloader' [fast_obj]='fast_obj' [assimp]='assimp (no post-processing)')
only=""
for loader in "${loaders[@]}"; do only+="${only:+,}read/$loader/$file"; done

work=$(mktemp -d /tmp/kiv-check-plain-XXXXXX)
trap 'rm -rf "$work"' EXIT
pin() { taskset -c "$cpu" "$@"; }

echo "check-plain: $file on CPU $cpu, $rounds rounds, $prime MB primed before each process" >&2
pin "$build/bench/plain_read_raw" "$path" >/dev/null  # the file in the page cache
if [ -n "$threadcpus" ]; then
    # The floor touches as much memory as the model's arrays and strings.
    modelmb=$(pin "$build/bench/plain_read_kiv" "$path" | awk '{ printf "%.1f", $5 / 1048576 }')
    echo "check-plain: 8 threads on CPUs $threadcpus, the floor touching $modelmb MB" >&2
fi
# timed ROUND NAME CPUS COMMAND...: one primed whole process, its own time and the shell's
timed() {
    local round=$1 name=$2 cpus=$3 start end line
    shift 3
    pin "$build/bench/plain_read_raw" --prime "$prime" >/dev/null
    start=$EPOCHREALTIME
    line=$(taskset -c "$cpus" "$@")
    end=$EPOCHREALTIME
    echo "$round $name ${line%% *} $(echo "$end - $start" | bc)" >>"$work/plain"
}
for round in $(seq "$rounds"); do
    runs=("${loaders[@]}")
    [ -n "$threadcpus" ] && runs+=(kiv8 floor8)
    for run in $(printf '%s\n' "${runs[@]}" | shuf); do
        # seconds of the read, seconds of the whole process
        case $run in
        kiv8) KIV_THREADS=8 timed "$round" "$run" "$threadcpus" "$build/bench/plain_read_kiv" "$path" ;;
        floor8) timed "$round" "$run" "$threadcpus" "$build/bench/read_floor" "$path" 8 "$modelmb" ;;
        *) KIV_THREADS=1 timed "$round" "$run" "$cpu" "$build/bench/plain_read_$run" "$path" ;;
        esac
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
# The reader's speed goals, from whole processes, each ratio taken round by
# round and its median shown.
goal() {  # TEXT A B LIMIT: met when the median of A / B is at most LIMIT (B / A at least 1 / LIMIT)
    plainms "$2" 4 >"$work/a"
    plainms "$3" 4 >"$work/b"
    local r
    r=$(ratios "$work/a" "$work/b" | median)
    awk -v t="$1" -v r="$r" -v l="$4" -v a="$(median <"$work/a")" -v b="$(median <"$work/b")" 'BEGIN {
        if (r == "") { printf "  not measured  %s\n", t; exit }
        printf "  %-12s  %-62s %6.2f  (%.1f / %.1f ms)\n", (r <= l ? "met" : "missed"), t, r, a, b }'
}
have() { printf '%s\n' "${loaders[@]}" | grep -qx "$1"; }
if have fast_obj || [ -n "$threadcpus" ]; then
    printf '\nGoals on %s (whole processes; medians of the ratios taken round by round, and of the ms)\n' "$file"
    have fast_obj && goal "kivReadOBJ on one thread: at most 0.9x fast_obj's time" kiv fast_obj 0.9
    if [ -n "$threadcpus" ]; then
        goal "kivReadOBJ on 8 threads: at most 0.2x its time on one thread" kiv8 kiv 0.2
        goal "kivReadOBJ on 8 threads: within 1.5x the floor on 8 threads" kiv8 floor8 1.5
    fi
fi
if [ "$status" -eq 0 ]; then
    echo "check-plain: the suite agrees with the plain processes within ${tolerance}%"
else
    echo "check-plain: the suite and the plain processes differ by more than ${tolerance}%" >&2
fi
exit "$status"
