#!/usr/bin/env bash
# Builds the benchmark suite in Release, makes its inputs and prints its table.
# Usage: bash bench/run-suite.sh [bench_suite options, e.g. --repeat 3 --only read]
# Environment: BENCH_BUILD_CPUS (CPUs for the build, default all),
# BENCH_BUILD_DIR (default build-bench), BENCH_SCALE (default 1:
# inputs of about 1M triangles; 0.01 for a quick look), BENCH_CPUS (the CPUs
# the suite may use, as taskset -c takes them; default all: one-thread rows
# run pinned to the last of them, the thread-scaling rows on all of them).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/lib.sh
. bench/bench-lib.sh

build=${BENCH_BUILD_DIR:-build-bench}
scale=${BENCH_SCALE:-1}

# Run as root, the build installs the peer loaders; the suite is meant to be
# run with them.
bench_build "$build" bench_suite make_bench_inputs
# The eight model files, for their rows and the start-up figures.
cmake --build "$build" --target models >/dev/null 2>&1 || echo "No model files: their rows are left out." >&2
inputs=$(bench_inputs "$build" "$scale")

models=()
[ -f "$build/models/woman.obj" ] && models=(--models "$build/models")
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'); $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Source: $(git rev-parse --short HEAD 2>/dev/null || echo unknown)$(git diff --quiet HEAD -- kiv 2>/dev/null || echo ' with local changes in kiv/')"
# The suite pins its one-thread measurements to one CPU of this set itself.
cpus=${BENCH_CPUS:-0-$(($(nproc) - 1))}
echo "CPUs: $cpus"
exec taskset -c "$cpus" "$build/bench/bench_suite" --inputs "$inputs" --scale "$scale" "${models[@]}" "$@"
