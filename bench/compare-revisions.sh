#!/usr/bin/env bash
# Builds the benchmark suite at two git revisions side by side and runs their
# read rows alternately in one session, pinned to one CPU: round by round
# each suite once (A B, then B A, ...), on the same input files. Prints per
# row each revision's median time and median ratio to read() of the same
# file in the same run, and how far B's ratio is from A's in per cent.
# Usage: bash bench/compare-revisions.sh REV_A REV_B [bench_suite options]
#   (default options: --only read; --repeat BENCH_REPEAT is always given)
# Environment: BENCH_CPU (the CPU of the runs, default the last),
# BENCH_ROUNDS (7), BENCH_REPEAT (children per row in each run, 3),
# BENCH_SCALE (1), BENCH_BUILD_DIR (build-bench: this
# tree's build, which makes the inputs), BENCH_BUILD_CPUS (CPUs for the
# builds, default all), BENCH_COMPARE_DIR (/tmp/kiv-bench-revisions: the two
# revisions' sources, kept for the next run, and last-rows.tsv, every
# row of the last run: side, round, input, task, ms), BENCH_OWN_BENCH (1: build each
# revision with its own bench/; by default both get this tree's bench/, so
# that one yardstick measures both libraries), BENCH_CALLGRIND (1: also
# count the instructions of kivReadOBJ and kivParseOBJ on each input under
# callgrind, through the plain drivers, on the build CPUs: a witness that
# the machine's load does not move).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/lib.sh
. bench/bench-lib.sh

if [ $# -lt 2 ]; then
    echo "usage: bash bench/compare-revisions.sh REV_A REV_B [bench_suite options]" >&2
    exit 2
fi
reva=$1 revb=$2
shift 2
build=${BENCH_BUILD_DIR:-build-bench}
scale=${BENCH_SCALE:-1}
cpu=${BENCH_CPU:-$(($(nproc) - 1))}
rounds=${BENCH_ROUNDS:-7}
repeat=${BENCH_REPEAT:-3}
store=${BENCH_COMPARE_DIR:-/tmp/kiv-bench-revisions}
top=$PWD

args=("$@")
case " ${args[*]} " in *" --only "*) ;; *) args+=(--only read) ;; esac

bench_build "$build" make_bench_inputs
inputs=$(bench_inputs "$build" "$scale")

# prepare SIDE REV: the revision's tree in $store/SIDE-SHA (an export, no
# worktree; each side its own, even for one revision), this tree's bench/
# over its own unless BENCH_OWN_BENCH=1, and its suite built in Release;
# prints the suite's path.
prepare() {
    local sha src
    sha=$(git rev-parse --verify "$2^{commit}")
    src="$store/$1-${sha:0:12}"
    if [ ! -f "$src/.exported" ]; then
        rm -rf "$src"
        mkdir -p "$src"
        git archive "$sha" | tar -x -C "$src"
        touch "$src/.exported"
    fi
    if [ "${BENCH_OWN_BENCH:-0}" != 1 ]; then
        rm -rf "$src/bench"
        cp -r "$top/bench" "$src/bench"
    fi
    echo "Building $2 (${sha:0:12}) in $src/build-bench ..." >&2
    local targets=(bench_suite)
    [ "${BENCH_CALLGRIND:-0}" = 1 ] && targets+=(plain_read_kiv plain_read_parse)
    (cd "$src" && bench_build build-bench "${targets[@]}") >&2
    echo "$src/build-bench/bench/bench_suite"
}
suitea=$(prepare A "$reva")
suiteb=$(prepare B "$revb")

work=$(mktemp -d /tmp/kiv-compare-XXXXXX)
trap 'cp "$work/rows" "$store/last-rows.tsv" 2>/dev/null; rm -rf "$work"' EXIT
echo "Running $rounds rounds on CPU $cpu: ${args[*]} --repeat $repeat" >&2
run() {  # LABEL SUITE ROUND
    taskset -c "$cpu" "$2" --inputs "$inputs" --scale "$scale" "${args[@]}" --repeat "$repeat" --log "$work/log" |
        bench_rows | sed "s/^/$1\t$3\t/" >>"$work/rows"
}
for round in $(seq "$rounds"); do
    if [ $((round % 2)) -eq 1 ]; then
        run A "$suitea" "$round"
        run B "$suiteb" "$round"
    else
        run B "$suiteb" "$round"
        run A "$suitea" "$round"
    fi
done

describe() { git log -1 --format='%h %s' "$1" | cut -c1-70; }
echo
echo "A = $(describe "$reva")"
echo "B = $(describe "$revb")"
echo "$rounds rounds of --repeat $repeat, alternating, on CPU $cpu; ratio = time / read() of the same file in the same run; median of the rounds"
# rows: LABEL ROUND INPUT TASK MS
awk -F '\t' '
    function median(list,   n, v, i, j, t) {
        n = split(list, v, " ")
        for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return n == 0 ? "" : (n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2)
    }
    { ms[$1, $2, $3, $4] = $5; if (!(($3, $4) in seen)) { seen[$3, $4] = 1; order[++count] = $3 "\t" $4 } }
    END {
        printf "%-17s %-30s %9s %9s %8s %8s %11s\n", "input", "task", "A ms", "B ms", "A ratio", "B ratio", "difference"
        for (k = 1; k <= count; ++k) {
            split(order[k], key, "\t")
            input = key[1]; task = key[2]
            for (side = 1; side <= 2; ++side) {
                label = side == 1 ? "A" : "B"
                times[label] = ""; ratios[label] = ""
                for (round = 1; round <= 999; ++round) {
                    if (!((label, round, input, task) in ms)) continue
                    times[label] = times[label] " " ms[label, round, input, task]
                    if ((label, round, input, "read()") in ms && ms[label, round, input, "read()"] > 0)
                        ratios[label] = ratios[label] " " ms[label, round, input, task] / ms[label, round, input, "read()"]
                }
            }
            ta = median(times["A"]); tb = median(times["B"]); ra = median(ratios["A"]); rb = median(ratios["B"])
            if (task == "read()" || ra == "" || rb == "") {
                printf "%-17s %-30s %9s %9s %8s %8s %11s\n", input, task, ta, tb, "", "", ""
                continue
            }
            d = (rb / ra - 1) * 100
            printf "%-17s %-30s %9.1f %9.1f %8.3f %8.3f %+10.1f%%%s\n", input, task, ta, tb, ra, rb, d, (d > 5 || d < -5) ? "  >5%" : ""
        }
    }' "$work/rows"

[ "${BENCH_CALLGRIND:-0}" = 1 ] || exit 0
# Instructions of the read itself (callgrind's count inclusive of the named
# function), each side's plain driver on the same inputs.
echo
echo "Instructions (callgrind, inclusive of the function)"
printf '%-17s %-30s %14s %14s %11s\n' input task A B difference
count() {  # DRIVER FUNCTION FILE
    taskset -c "${BENCH_BUILD_CPUS:-0-$(($(nproc) - 1))}" valgrind --tool=callgrind --callgrind-out-file=/dev/null \
        --toggle-collect="$2*" "$1" "$3" 2>&1 >/dev/null | awk '/Collected :/ { print $NF }'
}
for input in torus_vtn.obj quads_v.obj scene.obj; do
    for pair in kiv:kivReadOBJ parse:kivParseOBJ; do
        loader=${pair%%:*} function=${pair#*:}
        a=$(count "$(dirname "$suitea")/plain_read_$loader" "$function" "$inputs/$input")
        b=$(count "$(dirname "$suiteb")/plain_read_$loader" "$function" "$inputs/$input")
        awk -v i="$input" -v t="$function" -v a="$a" -v b="$b" 'BEGIN {
            printf "%-17s %-30s %14s %14s %+10.2f%%\n", i, t, a, b, (a > 0 ? (b / a - 1) * 100 : 0) }'
    done
done
