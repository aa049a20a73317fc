#!/usr/bin/env bash
# Builds everything from scratch and runs every test under an X server of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/lib.sh

ensure_packages "${BUILD_PACKAGES[@]}" "${X_PACKAGES[@]}"
configure_and_build build-tests -DCMAKE_BUILD_TYPE=RelWithDebInfo
start_xvfb
echo "Testing on DISPLAY=$DISPLAY"
ctest --test-dir build-tests --output-on-failure -j "$(nproc)"
