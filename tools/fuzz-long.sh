#!/usr/bin/env bash
# Long fuzz runs of the readers, for hours, all targets in parallel:
#
#   tools/fuzz-long.sh [LENGTH] [TARGET...]   (default 4 hours; targets obj
#                                              obj_chunks mtl ppm)
#
# LENGTH is in hours (4, 0.5), or ends in s, m or h (90s, 20m, 2h): a few
# seconds check that every target starts.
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

length=${1:-4}
shift || true
case "$length" in
*s) factor=1 ;;
*m) factor=60 ;;
*h | *[0-9]) factor=3600 ;;
*) factor="" ;;
esac
number=${length%[smh]}
if [ -z "$factor" ] || ! [[ "$number" =~ ^[0-9]+(\.[0-9]*)?$|^\.[0-9]+$ ]]; then
    echo "fuzz-long: a length in hours, or ending in s, m or h (90s, 20m, 2h), not \"$length\"" >&2
    exit 2
fi
seconds=$(awk -v n="$number" -v f="$factor" 'BEGIN { s = int(n * f); print (s < 1 ? 1 : s) }')
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${FUZZ_TARGETS[@]}")

ensure_packages "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
build_fuzz_targets build-fuzz
export_sanitizer_options

pids=()
for target in "${targets[@]}"; do
    work="build-fuzz/long/$target"
    inputs=$(fuzz_inputs "$target")
    mkdir -p "$work/corpus" "$work/findings"
    "build-fuzz/fuzz_$target" "$work/corpus" "fuzz/corpus/$inputs" \
        -dict="fuzz/$inputs.dict" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1 \
        -artifact_prefix="$work/findings/" >"$work/log" 2>&1 &
    pids+=($!)
done
stop() { kill "${pids[@]}" 2>/dev/null || true; }
trap stop INT TERM

echo "Fuzzing ${targets[*]} for $length (${seconds}s; logs in build-fuzz/long/TARGET/log)"
# A target that never ran (a corpus or dictionary missing, a bad option)
# ends at once; it is reported as such, with its log's last line, and fails
# the run, instead of showing "starting" to the end.
idle=()
report() {
    local target line findings i=0
    for target in "${targets[@]}"; do
        # Fork mode prints "#EXECS: cov: N ft: N corp: N exec/s N oom/timeout/crash: a/b/c time: Ns".
        line=$(grep -a '^#[0-9]*: cov:' "build-fuzz/long/$target/log" | tail -n 1 || true)
        if [ -z "$line" ] && ! kill -0 "${pids[$i]}" 2>/dev/null; then
            line="ended without running: $(tail -n 1 "build-fuzz/long/$target/log")"
            idle+=("$target")
        fi
        findings=$(find "build-fuzz/long/$target/findings" -type f | wc -l)
        echo "$(date -u +%H:%M:%S) fuzz_$target: ${line:-starting} | findings saved: $findings"
        i=$((i + 1))
    done
}
interval=60
[ "$seconds" -ge "$interval" ] || interval=$seconds
while true; do
    running=0
    for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && running=1; done
    [ "$running" -eq 1 ] || break
    sleep "$interval"
    idle=()
    report
done
for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
idle=()
report
total=$(find build-fuzz/long/*/findings -type f 2>/dev/null | wc -l)
echo "Done. Findings: $total"
find build-fuzz/long/*/findings -type f 2>/dev/null
if [ ${#idle[@]} -gt 0 ]; then
    echo "Never ran: ${idle[*]}" >&2
    exit 1
fi
[ "$total" -eq 0 ]
