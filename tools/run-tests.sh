#!/usr/bin/env bash
# Checks that every C++ file is in the project's format (.clang-format), then
# builds everything from scratch and runs every test under an X server of its
# own; the library's tests again in its portable build (KIV_SIMD=OFF); then
# the whole suite again built with AddressSanitizer and
# UndefinedBehaviorSanitizer; the chunked OBJ reader's differential tests
# built with ThreadSanitizer; the library's and kivtool's tests built for
# Windows, aarch64 and s390x and run under wine64 and qemu-user, with the
# models every one of them reads compared with this machine's; and a short
# run of each reader's fuzz target. At the end, the seconds of each stage.
# FUZZ_SECONDS sets the length of each fuzz run (default 45; 0 skips them).
#
#   tools/run-tests.sh --quick
#
# is the loop to run while changing the code: the format check, the build
# (in build-tests, kept from the run before, so that only what changed is
# built again) and every test of that build but the long soak (CTest label
# soak): no sanitizers, no other machines, no fuzzing.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/lib.sh

quick=0
case "${1:-}" in
"") ;;
--quick) quick=1 ;;
*)
    echo "usage: tools/run-tests.sh [--quick]" >&2
    exit 2
    ;;
esac

trap stage_times EXIT
packages=("${BUILD_PACKAGES[@]}" "${X_PACKAGES[@]}" "${FORMAT_PACKAGES[@]}")
[ "$quick" -eq 1 ] || packages+=("${FUZZ_PACKAGES[@]}")
ensure_packages "${packages[@]}"
stage format
check_format
stage build
if [ "$quick" -eq 1 ]; then
    # What an earlier run built is kept: only what changed is built again.
    cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build-tests -j "$(nproc)"
else
    configure_and_build build-tests -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
stage tests
start_xvfb
# start_xvfb's trap, with the table still printed at the end.
trap 'stop_xvfb; stage_times' EXIT
echo "Testing on DISPLAY=$DISPLAY"
if [ "$quick" -eq 1 ]; then
    ctest --test-dir build-tests --output-on-failure -j "$(nproc)" -LE '^soak$'
    exit 0
fi
ctest --test-dir build-tests --output-on-failure -j "$(nproc)"

stage "portable library"
echo "Testing the library's portable build (KIV_SIMD=OFF, library tests only)"
rm -rf build-nosimd
cmake -S . -B build-nosimd -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_SIMD=OFF -DTARNOWEL_BENCH=OFF >/dev/null
cmake --build build-nosimd -j "$(nproc)" --target kiv_tests kiv_draw_tests
ctest --test-dir build-nosimd --output-on-failure -j "$(nproc)" -L '^(kiv|draw)$'

stage package
echo "Checking kiv as a package: built and installed alone, used by a consumer four ways and from C, shared exports"
bash tests/consumer/check_package.sh

stage "sanitizers: build"
echo "Testing the sanitizer build (ASan+UBSan)"
configure_and_build build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNOWEL_SANITIZE=ON -DTARNOWEL_BENCH=OFF
stage "sanitizers: tests"
(export_sanitizer_options; ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)")

stage "thread sanitizer"
echo "Testing the OBJ reader on several threads under ThreadSanitizer"
build_thread_sanitized build-tsan kiv_tests make_models fuzz_obj_chunks
(
    export_thread_sanitizer_options "$PWD/build-tsan/race-report"
    races() {
        cat build-tsan/race-report.* >&2 2>/dev/null
        exit 1
    }
    build-tsan/tests/kiv_tests --gtest_filter='ReadOBJChunks.*:Messages.*' || races
    # The chunked reader's fuzz target over its committed inputs.
    build-tsan/fuzz_obj_chunks -runs=0 -close_fd_mask=1 "fuzz/corpus/$(fuzz_inputs obj_chunks)" || races
)

echo "Testing on other machines ($CROSS_TARGETS: Windows under wine64, Linux under qemu-user)"
for target in $CROSS_TARGETS; do
    stage "other machines: $target"
    # shellcheck disable=SC2086 # a list of package names
    ensure_packages ${CROSS_PACKAGES[$target]}
    run_cross_tests "$target" build-tests
done

fuzz_seconds=${FUZZ_SECONDS:-45}
if [ "$fuzz_seconds" -gt 0 ]; then
    stage fuzzing
    echo "Fuzzing each reader for ${fuzz_seconds}s"
    rm -rf build-fuzz
    build_fuzz_targets build-fuzz
    (export_sanitizer_options; run_fuzz_briefly build-fuzz "$fuzz_seconds")
fi
