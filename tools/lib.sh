# Shared shell helpers of the run and test commands (sourced, not run).

# ensure_packages PKG...: installs the Debian packages that are missing.
ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages and not root: run as root or install them: ${missing[*]}" >&2
        return 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The packages every build needs (CLI11 and nlohmann-json for kivtool,
# pkgconf for the package checks).
BUILD_PACKAGES=(cmake ninja-build g++ freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev
                libgl1-mesa-dri libgtest-dev libgmock-dev libbenchmark-dev
                libcli11-dev nlohmann-json3-dev pkgconf)
# The packages the tests and the headless demo need besides.
X_PACKAGES=(xvfb xauth x11-utils xdotool imagemagick)

# start_xvfb: starts an Xvfb on a free display number and exports DISPLAY;
# the server is stopped when the calling shell exits.
start_xvfb() {
    local n=${XVFB_FIRST_DISPLAY:-90}
    while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
    Xvfb ":${n}" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    XVFB_PID=$!
    trap 'kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null' EXIT
    export DISPLAY=":${n}"
    local i
    for i in $(seq 1 100); do
        xdpyinfo >/dev/null 2>&1 && return 0
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "Xvfb did not start on :${n}" >&2
    return 1
}

# configure_and_build DIR [CMAKE ARGS...]: a build from scratch in DIR.
configure_and_build() {
    local dir=$1; shift
    rm -rf "$dir"
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}

# The packages of the sanitizer and fuzz runs: clang 14, its compiler-rt
# (libclang_rt.fuzzer and the sanitizer runtimes) and llvm-symbolizer, which
# turns the sanitizers' stack addresses into file and line.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev llvm-14)

# export_sanitizer_options: options for programs built with ASan+UBSan. Leak
# reports from the third-party frames listed in tools/lsan.supp are dropped.
export_sanitizer_options() {
    local root
    root=$(pwd)
    export PATH="/usr/lib/llvm-14/bin:$PATH"
    export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
}

# build_fuzz_targets DIR: the libFuzzer targets of fuzz/ built with clang in
# DIR, a sanitizer build of the main project with TARNOWEL_FUZZ on; only the
# fuzz targets (and the library they link) are built.
build_fuzz_targets() {
    local dir=$1
    cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNOWEL_SANITIZE=ON -DTARNOWEL_FUZZ=ON -DTARNOWEL_BENCH=OFF >/dev/null
    cmake --build "$dir" -j "$(nproc)" --target "${FUZZ_TARGETS[@]/#/fuzz_}"
}

# The formatter the test command checks the sources with.
FORMAT_PACKAGES=(clang-format)

# check_format: fails, naming the files, when a tracked C++ file is not in the
# project's format; `clang-format -i FILE` puts one right.
check_format() {
    local files report
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        mapfile -t files < <(git ls-files '*.cpp' '*.h')
    else
        mapfile -t files < <(find app kiv tests tools bench fuzz -name '*.cpp' -o -name '*.h' | sort)
    fi
    [ ${#files[@]} -eq 0 ] && return 0
    if ! report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
        grep -o '^[^: ]*:[0-9]*:' <<<"$report" | cut -d: -f1 | sort -u | sed 's/^/not formatted: /' >&2
        return 1
    fi
    echo "Format: ${#files[@]} files clean"
}

# FUZZ_TARGETS: target names; each starts from fuzz/corpus/NAME and
# fuzz/NAME.dict, or from those of the input kind FUZZ_INPUTS names for it.
FUZZ_TARGETS=(obj obj_chunks mtl ppm)
declare -A FUZZ_INPUTS=([obj_chunks]=obj)

# run_fuzz_briefly DIR SECONDS: runs every fuzz target in parallel for SECONDS
# each, from a scratch copy of the committed corpus (which stays as it is).
# Prints each target's executions; fails with the target's log and the saved
# input when one finds a crash, a hang, a leak or a sanitizer report.
run_fuzz_briefly() {
    local dir=$1 seconds=$2 target failed=0
    local work="$dir/brief"
    rm -rf "$work"
    local pids=()
    for target in "${FUZZ_TARGETS[@]}"; do
        local inputs=${FUZZ_INPUTS[$target]:-$target}
        mkdir -p "$work/$target/corpus" "$work/$target/findings"
        "$dir/fuzz_$target" "$work/$target/corpus" "fuzz/corpus/$inputs" \
            -dict="fuzz/$inputs.dict" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -close_fd_mask=1 -print_final_stats=1 \
            -artifact_prefix="$work/$target/findings/" >"$work/$target/log" 2>&1 &
        pids+=($!)
    done
    local i=0
    for target in "${FUZZ_TARGETS[@]}"; do
        if wait "${pids[$i]}"; then
            echo "fuzz_$target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target/log" | grep -o '[0-9]*$') executions in ${seconds}s, no findings"
        else
            failed=1
            echo "fuzz_$target FAILED; its log ends:" >&2
            tail -n 60 "$work/$target/log" >&2
            ls "$work/$target/findings" >&2
        fi
        i=$((i + 1))
    done
    return $failed
}

# build_thread_sanitized DIR TARGET...: the targets built from scratch in DIR
# with clang and ThreadSanitizer (the test command's race stage); the fuzz
# targets are among them, to replay inputs.
build_thread_sanitized() {
    local dir=$1
    shift
    rm -rf "$dir"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNOWEL_BENCH=OFF -DTARNOWEL_FUZZ=ON \
        -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
    cmake --build "$dir" -j "$(nproc)" --target "$@"
}

# export_thread_sanitizer_options PREFIX: options for programs built with
# ThreadSanitizer: the first report ends the run with status 66, the report
# written to PREFIX.PID (tests may have caught the standard error stream).
export_thread_sanitizer_options() {
    export PATH="/usr/lib/llvm-14/bin:$PATH"
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:log_path=$1"
}
