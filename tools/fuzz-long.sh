#!/usr/bin/env bash
# Long fuzz runs of the readers, for hours, all targets in parallel:
#
#   tools/fuzz-long.sh [HOURS] [TARGET...]   (default 4 hours; targets obj mtl ppm)
#
# Each target keeps going after a finding (libFuzzer's fork mode), grows its
# own working corpus in build-fuzz/long/TARGET/corpus (kept between runs, so
# a later run resumes) and saves every crashing, hanging, leaking or
# out-of-memory input in build-fuzz/long/TARGET/findings. Every minute it
# prints each target's executions, coverage and findings so far. Copy a
# finding into tests/data/hostile/ as a regression case once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/lib.sh

hours=${1:-4}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${FUZZ_TARGETS[@]}")

ensure_packages "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
build_fuzz_targets build-fuzz
export_sanitizer_options

seconds=$(awk -v h="$hours" 'BEGIN { printf "%d", h * 3600 }')
pids=()
for target in "${targets[@]}"; do
    work="build-fuzz/long/$target"
    mkdir -p "$work/corpus" "$work/findings"
    "build-fuzz/fuzz_$target" "$work/corpus" "fuzz/corpus/$target" \
        -dict="fuzz/$target.dict" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1 \
        -artifact_prefix="$work/findings/" >"$work/log" 2>&1 &
    pids+=($!)
done
stop() { kill "${pids[@]}" 2>/dev/null || true; }
trap stop INT TERM

echo "Fuzzing ${targets[*]} for $hours hours (logs in build-fuzz/long/TARGET/log)"
report() {
    local target line findings
    for target in "${targets[@]}"; do
        # Fork mode prints "#EXECS: cov: N ft: N corp: N exec/s N oom/timeout/crash: a/b/c time: Ns".
        line=$(grep -a '^#[0-9]*: cov:' "build-fuzz/long/$target/log" | tail -n 1 || true)
        findings=$(find "build-fuzz/long/$target/findings" -type f | wc -l)
        echo "$(date -u +%H:%M:%S) fuzz_$target: ${line:-starting} | findings saved: $findings"
    done
}
while true; do
    running=0
    for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && running=1; done
    [ "$running" -eq 1 ] || break
    sleep 60
    report
done
for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
report
total=$(find build-fuzz/long/*/findings -type f 2>/dev/null | wc -l)
echo "Done. Findings: $total"
find build-fuzz/long/*/findings -type f 2>/dev/null
[ "$total" -eq 0 ]
