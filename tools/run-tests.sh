#!/usr/bin/env bash
# Checks that every C++ file is in the project's format (.clang-format), then
# builds everything from scratch and runs every test under an X server of its
# own; the library's tests again in its portable build (KIV_SIMD=OFF); then
# the whole suite again built with AddressSanitizer and
# UndefinedBehaviorSanitizer; the chunked OBJ reader's differential tests
# built with ThreadSanitizer; the library's and kivtool's tests built for
# Windows, aarch64 and s390x and run under wine64 and qemu-user, with the
# models every one of them reads compared with this machine's; and a short
# run of each reader's fuzz target.
# FUZZ_SECONDS sets the length of each fuzz run (default 45; 0 skips them).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/lib.sh

ensure_packages "${BUILD_PACKAGES[@]}" "${X_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}" "${FORMAT_PACKAGES[@]}"
check_format
configure_and_build build-tests -DCMAKE_BUILD_TYPE=RelWithDebInfo
start_xvfb
echo "Testing on DISPLAY=$DISPLAY"
ctest --test-dir build-tests --output-on-failure -j "$(nproc)"

echo "Testing the library's portable build (KIV_SIMD=OFF, library tests only)"
library_tests=(kiv_tests kiv_draw_tests)
rm -rf build-nosimd
cmake -S . -B build-nosimd -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_SIMD=OFF -DTARNOWEL_BENCH=OFF >/dev/null
cmake --build build-nosimd -j "$(nproc)" --target "${library_tests[@]}"
# The tests of those programs, by their suite names (Suite.Test).
suites=$(for program in "${library_tests[@]}"; do build-nosimd/tests/$program --gtest_list_tests; done |
    grep -E '^[^ ].*\.$' | sed 's/\.$//' | paste -sd'|')
ctest --test-dir build-nosimd --output-on-failure -j "$(nproc)" -R "^(${suites})\\."

echo "Checking kiv as a package: built and installed alone, used by a consumer four ways and from C, shared exports"
bash tests/consumer/check_package.sh

echo "Testing the sanitizer build (ASan+UBSan)"
configure_and_build build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNOWEL_SANITIZE=ON -DTARNOWEL_BENCH=OFF
(export_sanitizer_options; ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)")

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
    build-tsan/fuzz_obj_chunks -runs=0 -close_fd_mask=1 fuzz/corpus/obj || races
)

echo "Testing on other machines ($CROSS_TARGETS: Windows under wine64, Linux under qemu-user)"
for target in $CROSS_TARGETS; do
    # shellcheck disable=SC2086 # a list of package names
    ensure_packages ${CROSS_PACKAGES[$target]}
    run_cross_tests "$target" build-tests
done

fuzz_seconds=${FUZZ_SECONDS:-45}
if [ "$fuzz_seconds" -gt 0 ]; then
    echo "Fuzzing each reader for ${fuzz_seconds}s"
    rm -rf build-fuzz
    build_fuzz_targets build-fuzz
    (export_sanitizer_options; run_fuzz_briefly build-fuzz "$fuzz_seconds")
fi
