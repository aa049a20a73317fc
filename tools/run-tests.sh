#!/usr/bin/env bash
# Checks that every C++ file is in the project's format (.clang-format), then
# builds everything from scratch and runs every test under an X server of its
# own; then the whole suite again built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of each reader's fuzz target.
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

echo "Checking kiv as a package: built and installed alone, used by a consumer three ways, shared exports"
bash tests/consumer/check_package.sh

echo "Testing the sanitizer build (ASan+UBSan)"
configure_and_build build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNOWEL_SANITIZE=ON -DTARNOWEL_BENCH=OFF
(export_sanitizer_options; ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)")

fuzz_seconds=${FUZZ_SECONDS:-45}
if [ "$fuzz_seconds" -gt 0 ]; then
    echo "Fuzzing each reader for ${fuzz_seconds}s"
    rm -rf build-fuzz
    build_fuzz_targets build-fuzz
    (export_sanitizer_options; run_fuzz_briefly build-fuzz "$fuzz_seconds")
fi
