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

# start_xvfb: starts an Xvfb of this shell's own and exports DISPLAY; the
# server is stopped (stop_xvfb) when the calling shell exits. The server
# picks a free display itself and names it (-displayfd) once it accepts
# clients: a number probed beforehand may be taken by another run's server
# in the meantime, which would then be the one we talked to.
start_xvfb() {
    local named n i
    named=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$named" >/dev/null 2>&1 &
    XVFB_PID=$!
    trap stop_xvfb EXIT
    # The number is complete once its line ends.
    for i in $(seq 1 100); do
        if read -r n <"$named"; then
            rm -f "$named"
            export DISPLAY=":${n}"
            return 0
        fi
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$named"
    echo "Xvfb did not start" >&2
    return 1
}

# stop_xvfb: ends the server start_xvfb started.
stop_xvfb() {
    [ -n "${XVFB_PID:-}" ] || return 0
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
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

# stage NAME: the test command's stage NAME begins and the one before it
# ends; stage_times prints how long each took.
STAGE_NAMES=()
STAGE_SECONDS=()
STAGE=
stage() {
    stage_ended
    STAGE=$1
    STAGE_STARTED=$SECONDS
}
stage_ended() {
    [ -n "$STAGE" ] || return 0
    STAGE_NAMES+=("$STAGE")
    STAGE_SECONDS+=($((SECONDS - STAGE_STARTED)))
    STAGE=
}

# stage_times: a table of the stages run so far and their seconds, the last
# one marked when the shell ends with a failure (for an EXIT trap; the exit
# status stays the caller's).
stage_times() {
    local status=$? i total=0 mark
    stage_ended
    [ ${#STAGE_NAMES[@]} -gt 0 ] || return 0
    echo "Stage times (seconds):"
    for i in "${!STAGE_NAMES[@]}"; do
        mark=""
        [ "$status" -ne 0 ] && [ "$i" -eq $((${#STAGE_NAMES[@]} - 1)) ] && mark="  FAILED"
        printf '  %-28s %5d%s\n' "${STAGE_NAMES[$i]}" "${STAGE_SECONDS[$i]}" "$mark"
        total=$((total + STAGE_SECONDS[i]))
    done
    printf '  %-28s %5d\n' total "$total"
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
# fuzz/NAME.dict, or from those of the input kind FUZZ_INPUTS names for it
# (fuzz_inputs TARGET prints which).
FUZZ_TARGETS=(obj obj_chunks mtl ppm)
declare -A FUZZ_INPUTS=([obj_chunks]=obj)
fuzz_inputs() { echo "${FUZZ_INPUTS[$1]:-$1}"; }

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
        local inputs
        inputs=$(fuzz_inputs "$target")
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

# The packages of each cross build (tools/cross-build.sh TARGET) and of its
# tests: the cross compiler, the emulator, and for Windows dpkg-dev (for
# `apt-get source`) and the tools wine and mingw-w64 need besides.
declare -A CROSS_PACKAGES=(
    [windows]="g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 dpkg-dev"
    [aarch64]="g++-aarch64-linux-gnu qemu-user"
    [s390x]="g++-s390x-linux-gnu qemu-user")
# The compiler triplet and CMake system of each cross target.
declare -A CROSS_TRIPLET=([windows]=x86_64-w64-mingw32 [aarch64]=aarch64-linux-gnu [s390x]=s390x-linux-gnu)
declare -A CROSS_SYSTEM=([windows]="Windows x86_64" [aarch64]="Linux aarch64" [s390x]="Linux s390x")

# native_model_generator DIR: prints the path of the model generator of the
# native build in DIR, building it there (configured first when DIR has no
# build) when it is missing. The build's output goes to standard error.
native_model_generator() {
    local dir=$1
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNOWEL_BENCH=OFF >/dev/null
    fi
    cmake --build "$dir" -j "${CROSS_JOBS:-$(nproc)}" --target make_models >&2
    echo "$PWD/$dir/tools/make_models"
}

# cross_toolchain_file TARGET DIR: prints the CMake toolchain file of TARGET:
# the project's own in cmake/toolchains/ when there is one, otherwise a plain
# one written into DIR.
cross_toolchain_file() {
    local target=$1 dir=$2 pattern file
    case "$target" in
    windows) pattern=mingw ;;
    *) pattern=$target ;;
    esac
    for file in cmake/toolchains/*"$pattern"*.cmake; do
        [ -f "$file" ] && echo "$file" && return 0
    done
    local triplet=${CROSS_TRIPLET[$target]} system processor suffix=""
    read -r system processor <<<"${CROSS_SYSTEM[$target]}"
    [ "$target" = windows ] && suffix=-posix
    cat >"$dir/toolchain.cmake" <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME $system)
set(CMAKE_SYSTEM_PROCESSOR $processor)
set(CMAKE_C_COMPILER $triplet-gcc$suffix)
set(CMAKE_CXX_COMPILER $triplet-g++$suffix)
set(CMAKE_FIND_ROOT_PATH /usr/$triplet)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN
    echo "$dir/toolchain.cmake"
}

# host_header_directory DIR: prints a directory in DIR that holds the build
# machine's header-only libraries (CLI11, nlohmann-json) and nothing else, so
# that a cross compiler can use them without the machine's other headers.
host_header_directory() {
    local headers=$1/host-headers
    mkdir -p "$headers"
    ln -sfn /usr/include/CLI "$headers/CLI"
    ln -sfn /usr/include/nlohmann "$headers/nlohmann"
    echo "$headers"
}

# build_windows_freeglut TOOLCHAIN DIR: builds freeglut as a static library
# for Windows from Debian's source package into DIR and prints its install
# prefix. The package's sources come through a sources list of DIR's own
# (the machine's deb lines as deb-src lines), given to apt-get with -o
# options, so that the machine's apt configuration and lists stay as they
# are. A finished build in DIR is kept.
build_windows_freeglut() {
    local toolchain=$1 dir=$2
    local prefix=$PWD/$dir/install
    if [ -f "$prefix/lib/libglut.a" ]; then
        echo "$prefix"
        return 0
    fi
    local apt=$PWD/$dir/apt
    rm -rf "$dir"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d" "$dir/source"
    : >"$apt/sources.list"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt/sources.list.d/debian.sources"
    else
        echo "deb-src http://deb.debian.org/debian bookworm main" >"$apt/sources.list"
    fi
    local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
    echo "Fetching Debian's freeglut sources" >&2
    apt-get "${options[@]}" update -qq >&2
    (cd "$dir/source" && apt-get "${options[@]}" source -qq freeglut) >&2 2>"$dir/source.log" || {
        cat "$dir/source.log" >&2
        return 1
    }
    local source
    source=$(find "$dir/source" -mindepth 1 -maxdepth 1 -type d -name 'freeglut-*' | head -n 1)
    echo "Building freeglut (static, mingw-w64) from $source" >&2
    cmake -S "$source" -B "$dir/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON \
        -DFREEGLUT_BUILD_DEMOS=OFF -DFREEGLUT_REPLACE_GLUT=ON -DCMAKE_INSTALL_PREFIX="$prefix" >"$dir/build.log" &&
        cmake --build "$dir/build" -j "${CROSS_JOBS:-$(nproc)}" >>"$dir/build.log" &&
        cmake --install "$dir/build" >>"$dir/build.log" || {
        tail -n 40 "$dir/build.log" >&2
        return 1
    }
    echo "$prefix"
}

# The emulator that runs each Linux cross target's programs.
declare -A CROSS_EMULATOR=([aarch64]=qemu-aarch64 [s390x]=qemu-s390x)

# write_emulator_launchers TARGET DIR PROGRAM...: DIR/on-target/PROGRAM, a
# script that runs DIR/PROGRAM under TARGET's emulator with itself as the
# program's argv[0]. A program that starts itself again (GoogleTest's death
# tests in "threadsafe" style) or another target program (kivtool) then goes
# through the emulator too, with no binfmt registration on the machine.
write_emulator_launchers() {
    local target=$1 dir=$2 program
    shift 2
    mkdir -p "$dir/on-target"
    for program in "$@"; do
        printf '#!/bin/sh\nexec %s -0 "$0" "%s" "$@"\n' "${CROSS_EMULATOR[$target]}" "$PWD/$dir/$program" \
            >"$dir/on-target/$program"
        chmod +x "$dir/on-target/$program"
    done
}

# start_wine: a wine prefix of this run's own (WINEPREFIX, in a scratch
# directory), started once with wineboot; WINE is the wine64 to run programs
# with. A first start may be slow or hang: each try is given minutes, and a
# second try starts from a fresh prefix. Fails when wine cannot start a
# program at all. WINEDLLOVERRIDES keeps wineboot from offering to install
# Mono and Gecko in a dialog nobody would answer.
start_wine() {
    WINE=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
    WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    local try
    for try in 1 2; do
        WINE_SCRATCH=$(mktemp -d)
        export WINEPREFIX=$WINE_SCRATCH/prefix
        if timeout 300 "$WINE" wineboot -i >"$WINE_SCRATCH/boot.log" 2>&1 &&
            timeout 120 "$WINE" cmd /c echo ready 2>/dev/null | grep -q ready; then
            return 0
        fi
        echo "wine did not start (try $try): $(tail -n 3 "$WINE_SCRATCH/boot.log")" >&2
        stop_wine
    done
    return 1
}

# stop_wine: ends the wine server of this run's prefix and removes it.
stop_wine() {
    [ -n "${WINE_SCRATCH:-}" ] || return 0
    timeout 60 "$WINESERVER" -k >/dev/null 2>&1 || true
    rm -rf "$WINE_SCRATCH"
    WINE_SCRATCH=
}

# gtest_summary NAME LOG: one line of counts from a GoogleTest log, then each
# skipped test with the reason it gave.
gtest_summary() {
    local name=$1 log=$2
    awk -v name="$name" '
        { sub(/\r$/, "") }
        /^\[ RUN      \] / { test = $4; next }
        /: Skipped$/ { getline reason; sub(/\r$/, "", reason); reasons[test] = reason; next }
        /^\[       OK \] / { passed++ }
        /^\[  SKIPPED \] [^ ]*\.[^ ]* \(/ { skipped++; order[skipped] = $4 }
        /^\[  FAILED  \] .*\([0-9]+ ms\)$/ { failed++ }
        END {
            printf "%s: %d passed, %d failed, %d skipped\n", name, passed, failed, skipped
            for (i = 1; i <= skipped; i++) printf "  skipped %s: %s\n", order[i], reasons[order[i]]
        }' "$log"
}

# run_cross_tests TARGET NATIVE_BUILD: the stage of the test command for one
# other machine. Builds what the stage runs for TARGET (tools/cross-build.sh;
# the model generator and model digest of the native build in NATIVE_BUILD),
# runs the library's tests and kivtool's process tests there (under wine64 or
# qemu-user), prints their counts and every skip with its reason, and
# compares the model digest's lines with this machine's. For Windows it also
# compares tarnowel.exe's first picture with the native program's (on the
# DISPLAY of the caller's X server). An emulator that cannot start at all
# (wine's prefix never coming up) skips the target with a message, so that
# only our own code fails the stage.
run_cross_tests() {
    local target=$1 native=$2 dir=build-$1
    CROSS_NATIVE_BUILD=$native bash tools/cross-build.sh "$target" >"$native/cross-$target.log" 2>&1 || {
        tail -n 60 "$native/cross-$target.log" >&2
        echo "The $target build failed (its log: $native/cross-$target.log)" >&2
        return 1
    }
    local runner=() suffix="" failed=0 program
    if [ "$target" = windows ]; then
        if ! start_wine; then
            echo "SKIPPED windows: wine could not start a program here; nothing of ours was run" >&2
            return 0
        fi
        runner=("$WINE")
        suffix=.exe
    fi
    # Both programs at once, each in as many GoogleTest shards as there are
    # CPUs (at most 4): emulated tests are slow, and a shard runs on one. A
    # shard that hangs is ended after 20 minutes, and fails.
    local shards pids=() shard
    shards=$(nproc)
    [ "$shards" -gt 4 ] && shards=4
    for program in kiv_tests kivtool_tests; do
        local command=("${runner[@]}" "$dir/$program$suffix")
        [ "$target" = windows ] || command=("$dir/on-target/$program")
        for ((shard = 0; shard < shards; shard++)); do
            GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard timeout --kill-after=30 1200 "${command[@]}" \
                >"$dir/$program.$shard.log" 2>&1 </dev/null &
            pids+=($!)
        done
    done
    local ended=() pid
    for pid in "${pids[@]}"; do
        local status=0
        wait "$pid" || status=$?
        ended+=("$status")
    done
    local i=0
    for program in kiv_tests kivtool_tests; do
        : >"$dir/$program.log"
        for ((shard = 0; shard < shards; shard++)); do
            cat "$dir/$program.$shard.log" >>"$dir/$program.log"
            if [ "${ended[$i]}" -ne 0 ]; then
                grep -B 30 -E '^\[  FAILED  \]' "$dir/$program.$shard.log" | head -n 200 >&2
                failed=1
            fi
            i=$((i + 1))
        done
        gtest_summary "$target $program" "$dir/$program.log"
    done
    local digest=("${runner[@]}")
    [ "$target" = windows ] || digest=("${CROSS_EMULATOR[$target]}")
    bash tests/cross/compare_models.sh "$native/tests/model_digest" "$dir/models" "$dir/model_digest$suffix" \
        "${digest[@]}" || failed=1
    if [ "$target" = windows ]; then
        compare_first_pictures "$native" "$dir" || failed=1
        stop_wine
    fi
    return $failed
}

# first_picture PNG DIR PROGRAM...: starts the program in DIR on DISPLAY and
# saves its main window as PNG the way the headless demo takes its
# screenshot: once the window shows, one redraw asked for by a key without a
# meaning (the first frame lights the walls with lights no frame has set
# yet), a second to draw it, then the picture. Before the key, a click at a
# person's pace on an empty place of the panel (the spot block's, with the
# spot light off: it changes nothing but redraws): wine, with no window
# manager, gives a window the keyboard only once it was clicked.
first_picture() {
    local png=$1 dir=$2 window="" app i
    shift 2
    (cd "$dir" && exec "$@") >/dev/null 2>&1 </dev/null &
    app=$!
    for i in $(seq 1 600); do
        window=$(xdotool search --onlyvisible --name '^Tarnowel$' 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        kill -0 "$app" 2>/dev/null || break
        sleep 0.2
    done
    if [ -z "$window" ]; then
        kill "$app" 2>/dev/null || true
        wait "$app" 2>/dev/null || true
        echo "no Tarnowel window from $*" >&2
        return 1
    fi
    sleep 1
    xdotool mousemove --window "$window" 675 275 mousedown 1
    sleep 0.1
    xdotool mouseup 1
    sleep 0.5
    xdotool mousemove --window "$window" 300 450 key x
    sleep 1
    import -window "$window" "$png"
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
}

# compare_first_pictures NATIVE_BUILD WINDOWS_BUILD: tarnowel.exe's first
# picture under wine against the native program's. Both draw with Mesa's
# llvmpipe, so shading, colours and lighting must agree; what may differ:
#  - the window: the native one comes out 799 x 599, wine's 800 x 600, so
#    the projection differs by a pixel and outlines (the model's, the
#    walls', the marker's) move by one: the common part is compared, a
#    pixel counts as different when a channel is more than CROSS_FUZZ (8 %)
#    off, and at most CROSS_PIXELS (4800, 1 % of the window) may differ. An
#    unlit wall or a wrong material changes tens of thousands.
#  - the panel: wine on Xvfb leaves freeglut's GL subwindow black, so its
#    rectangle (200 x 300 at (575, 5)) is left out of both; the panel's
#    drawing is tested natively.
compare_first_pictures() {
    local native=$1 windows=$2 work
    work=$(mktemp -d)
    if ! first_picture "$work/native.png" "$native/models" "$PWD/$native/tarnowel" ||
        ! first_picture "$work/windows.png" "$windows/models" "$WINE" "$PWD/$windows/tarnowel.exe"; then
        rm -rf "$work"
        return 1
    fi
    local width height picture differing limit=${CROSS_PIXELS:-4800} fuzz=${CROSS_FUZZ:-8}
    read -r width height < <(identify -format '%w %h\n' "$work/native.png" "$work/windows.png" |
        awk 'NR == 1 { w = $1; h = $2 } { if ($1 < w) w = $1; if ($2 < h) h = $2 } END { print w, h }')
    for picture in native windows; do
        convert "$work/$picture.png" -crop "${width}x${height}+0+0" +repage -fill black \
            -draw "rectangle 575,5 774,304" "$work/$picture-compared.png"
    done
    differing=$(compare -metric AE -fuzz "$fuzz%" "$work/native-compared.png" "$work/windows-compared.png" \
        "$work/difference.png" 2>&1 >/dev/null || true)
    cp "$work"/*.png "$windows/"
    rm -rf "$work"
    differing=${differing%% *}
    if ! [ "${differing%.*}" -le "$limit" ] 2>/dev/null; then
        echo "tarnowel.exe's first picture differs from the native one in $differing pixels, at most $limit may" \
            "(the pictures in $windows/: native.png, windows.png, difference.png)" >&2
        return 1
    fi
    echo "windows tarnowel.exe: its first picture matches the native one ($differing pixels differ by more than $fuzz %, at most $limit may)"
}

# The other machines the test command tests on (tools/cross-build.sh).
CROSS_TARGETS=${CROSS_TARGETS-windows aarch64 s390x}
