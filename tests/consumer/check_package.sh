#!/usr/bin/env bash
# kiv as another project gets it. From the sources alone (cmake -S kiv), a
# build and an install into a fresh prefix; then this directory's consumer
# built four ways, each reading cube.obj and printing its counts, from C++
# and from C99 (read_model.c, which also takes the library's messages
# through a handler and, compiled as C++ too, shows the records laid out
# alike in both languages):
#   find_package(kiv 2.0 CONFIG REQUIRED) against the prefix,
#   add_subdirectory of the kiv sources, and of a copy of them under another
#   folder name (a vendored extern/kiv-1.0),
#   pkg-config --cflags --libs kiv-core (and kiv) with the compiler alone.
# Then a shared build (BUILD_SHARED_LIBS=ON): the SONAMEs carry the major
# version, each library exports the functions kiv.h declares with KIV_API
# and nothing else, and the consumer and the installed kivtool run on it.
#
#   tests/consumer/check_package.sh [WORK_DIR]   (default: a fresh temporary directory)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
consumer=$root/tests/consumer
work=${1:-$(mktemp -d /tmp/kiv-package-XXXXXX)}
rm -rf "$work" && mkdir -p "$work"
jobs=$(nproc)
failures=0

fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# expect WHAT EXPECTED ACTUAL
expect() {
    if [ "$2" = "$3" ]; then echo "ok: $1"; else fail "$1: expected [$2], got [$3]"; fi
}

quiet() {
    local log=$work/last.log
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        echo "command failed: $*" >&2
        exit 1
    fi
}

version=$(sed -n 's/^#define KIV_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)$/\2/p' kiv/include/kiv/kiv.h | paste -sd.)
major=${version%%.*}
counts="kiv $version: 8 vertices, 6 normals, 0 texture coordinates, 12 triangles, 3 groups, 3 materials"
c_counts="$counts
handled notice for stream 1: kivFindMaterial():  can't find material \"none such\".
1 message"

# build_and_install BUILD PREFIX [CMAKE ARGS...]
build_and_install() {
    local build=$1 prefix=$2
    shift 2
    quiet cmake -S kiv -B "$build" -G Ninja "$@"
    quiet cmake --build "$build" -j "$jobs"
    quiet cmake --install "$build" --prefix "$prefix"
}

# consumer_with_cmake NAME [CMAKE ARGS...]: configures, builds and runs the consumer.
consumer_with_cmake() {
    local name=$1
    shift
    quiet cmake -S "$consumer" -B "$work/$name" -G Ninja "$@"
    quiet cmake --build "$work/$name" -j "$jobs"
    expect "$name: counts" "$counts" "$("$work/$name/count_model" "$consumer/cube.obj")"
    expect "$name: drawing" "drawing: linked" "$("$work/$name/draw_link")"
    expect "$name: C99 consumer" "$c_counts" "$("$work/$name/read_model" "$consumer/cube.obj")"
}

echo "Static build and install of kiv alone into $work/prefix"
prefix=$work/prefix
build_and_install "$work/kiv" "$prefix"
expect "installed files" "$(printf '%s\n' \
    bin/kivtool include/kiv/kiv.h lib/cmake/kiv/kivConfig.cmake lib/cmake/kiv/kivConfigVersion.cmake \
    lib/libkiv.a lib/libkiv_core.a lib/pkgconfig/kiv-core.pc lib/pkgconfig/kiv.pc)" \
    "$(cd "$prefix" && find . -type f ! -name 'kiv*Targets*.cmake' | sed 's|^\./||' | sort)"
expect "exported target files" "yes" \
    "$([ -f "$prefix/lib/cmake/kiv/kivCoreTargets.cmake" ] && [ -f "$prefix/lib/cmake/kiv/kivTargets.cmake" ] && echo yes)"
expect "installed kivtool" "kivtool $version" "$("$prefix/bin/kivtool" --version)"
expect "installed kivtool check" "$consumer/cube.obj: ok (12 triangles)" "$("$prefix/bin/kivtool" check "$consumer/cube.obj")"

consumer_with_cmake find-package -DCMAKE_PREFIX_PATH="$prefix"
consumer_with_cmake subdirectory -DKIV_CONSUMER_USE=subdirectory -DKIV_SOURCE_DIR="$root/kiv"
mkdir -p "$work/extern"
cp -r "$root/kiv" "$work/extern/kiv-1.0"
consumer_with_cmake vendored -DKIV_CONSUMER_USE=subdirectory -DKIV_SOURCE_DIR="$work/extern/kiv-1.0"

echo "pkg-config against $prefix"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
expect "pkg-config version" "$version" "$(pkg-config --modversion kiv-core)"
expect "kiv.pc requires gl" "gl" "$(pkg-config --print-requires kiv)"
# shellcheck disable=SC2046 # the flags are words
quiet c++ -std=c++11 -o "$work/count_model_pc" "$consumer/count_model.cpp" $(pkg-config --cflags --libs kiv-core)
expect "pkg-config: counts" "$counts" "$("$work/count_model_pc" "$consumer/cube.obj")"
# shellcheck disable=SC2046
quiet c++ -std=c++11 -o "$work/draw_link_pc" "$consumer/draw_link.cpp" $(pkg-config --cflags --libs kiv)
expect "pkg-config: drawing" "drawing: linked" "$("$work/draw_link_pc")"
# C links the static library with the C++ runtime named.
strict=(-pedantic -Wall -Wextra -Werror)
# shellcheck disable=SC2046
quiet gcc -std=c99 "${strict[@]}" -o "$work/read_model_pc" "$consumer/read_model.c" $(pkg-config --cflags --libs kiv-core) \
    -lstdc++ -lm
expect "pkg-config: C99 consumer" "$c_counts" "$("$work/read_model_pc" "$consumer/cube.obj")"
# shellcheck disable=SC2046
quiet c++ -std=c++11 "${strict[@]}" -o "$work/read_model_cxx" -x c++ "$consumer/read_model.c" -x none \
    $(pkg-config --cflags --libs kiv-core)
expect "C99 consumer as C++" "$c_counts" "$("$work/read_model_cxx" "$consumer/cube.obj")"
expect "records laid out alike in C and C++" "$("$work/read_model_pc" --layout)" "$("$work/read_model_cxx" --layout)"
unset PKG_CONFIG_PATH

echo "Shared build and install into $work/prefix-shared"
shared=$work/prefix-shared
build_and_install "$work/kiv-shared" "$shared" -DBUILD_SHARED_LIBS=ON
for library in kiv_core kiv; do
    expect "lib$library SONAME" "lib$library.so.$major" \
        "$(readelf -d "$shared/lib/lib$library.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')"
done
# The interface: every function kiv.h declares with KIV_API; the drawing
# functions are libkiv's alone.
interface=$(grep -oE '^KIV_API [^(]*\bkiv[A-Za-z0-9]*\(' kiv/include/kiv/kiv.h | grep -oE 'kiv[A-Za-z0-9]*\($' | tr -d '(' | sort)
drawing=$(printf '%s\n' kivCompileList kivDraw)
exported() {
    nm -D --defined-only "$1" | awk '$2 ~ /^[TDBRVW]$/ { print $3 }' | c++filt | sed 's/(.*//' | sort
}
expect "libkiv_core exports the interface without drawing" "$(comm -23 <(echo "$interface") <(echo "$drawing"))" \
    "$(exported "$shared/lib/libkiv_core.so")"
expect "libkiv exports the whole interface" "$interface" "$(exported "$shared/lib/libkiv.so")"
consumer_with_cmake find-package-shared -DCMAKE_PREFIX_PATH="$shared"
expect "shared: count_model uses the shared library" "yes" \
    "$(ldd "$work/find-package-shared/count_model" | grep -q "libkiv_core.so.$major => $shared/lib/" && echo yes)"
expect "shared: installed kivtool finds its library" "kivtool $version" "$("$shared/bin/kivtool" --version)"

if [ "$failures" -ne 0 ]; then
    echo "$failures package checks failed (work directory $work)" >&2
    exit 1
fi
echo "Package checks passed"
rm -rf "$work"
