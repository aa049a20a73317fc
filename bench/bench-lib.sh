# Shared helpers of the benchmark scripts (sourced, not run): the Release
# build of the suite, its inputs, the table's rows and medians.
# The calling script has cd'ed to the top of the tree and sourced tools/lib.sh.

# bench_build DIR TARGET...: configures DIR in Release and builds the
# targets on the CPUs of BENCH_BUILD_CPUS (default all; keep the builds off
# the CPUs that time); as root, installs the build packages and the peer
# loaders first.
bench_build() {
    local dir=$1
    shift
    local peers=(libtinyobjloader-dev libassimp-dev)
    if [ "$(id -u)" -eq 0 ]; then
        ensure_packages "${BUILD_PACKAGES[@]}" "${peers[@]}" >&2
    else
        ensure_packages "${peers[@]}" >&2 || echo "Going on without the missing peer loaders." >&2
    fi
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    taskset -c "${BENCH_BUILD_CPUS:-0-$(($(nproc) - 1))}" cmake --build "$dir" --target "$@" >/dev/null
}

# bench_inputs BUILD SCALE: makes the suite's inputs in BUILD/bench-inputs
# unless they are there at that scale; prints the directory.
bench_inputs() {
    local build=$1 scale=$2 inputs="$1/bench-inputs"
    if [ "$(cat "$inputs/scale" 2>/dev/null)" != "$scale" ]; then
        echo "Making the inputs (scale $scale) in $inputs ..." >&2
        rm -rf "$inputs"
        mkdir -p "$inputs"
        "$build/bench/make_bench_inputs" "$inputs" --scale "$scale" >&2
        echo "$scale" >"$inputs/scale"
    fi
    echo "$inputs"
}

# bench_rows: the suite's table on standard input, one line per row out:
# "INPUT<tab>TASK<tab>MS" (rows without a time left out). The table's
# columns stand two or more blanks apart; a task holds single blanks only.
bench_rows() {
    awk -F '  +' '/^-+$/ { table = 1; next } /^$/ { table = 0 } table && NF >= 4 && $4 != "-" { print $1 "\t" $3 "\t" $4 }'
}

# bench_median: the median of the numbers on standard input, one a line
# (empty when there are none).
bench_median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
