#!/usr/bin/env bash
# cross-build.sh TARGET [CMAKE TARGET...]: builds the library, kivtool, the
# library's tests, kivtool's process tests and the model digest for another
# machine into build-TARGET/, every program linked statically:
#   windows  Windows x86-64 with mingw-w64 (g++ with POSIX threads); also a
#            static freeglut, built from Debian's freeglut source package,
#            and tarnowel.exe, with the eight model files in
#            build-windows/models/
#   aarch64  Linux on 64-bit ARM, to run under qemu-aarch64
#   s390x    Linux on IBM Z (big-endian), to run under qemu-s390x
# The model files are made by the generator of a native build
# (CROSS_NATIVE_BUILD, build-cross-native by default; only make_models is
# built there). Given CMake targets, only those are built. For the Linux
# targets, build-TARGET/on-target/NAME starts program NAME under qemu-user.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/lib.sh

target=${1:-}
case "$target" in
windows | aarch64 | s390x) ;;
*)
    echo "usage: bash tools/cross-build.sh windows|aarch64|s390x [CMAKE TARGET...]" >&2
    exit 2
    ;;
esac
shift
dir=build-$target

packages=${CROSS_PACKAGES[$target]}
# shellcheck disable=SC2086 # a list of package names
ensure_packages "${BUILD_PACKAGES[@]}" $packages
mkdir -p "$dir"
native=$(native_model_generator "${CROSS_NATIVE_BUILD:-build-cross-native}")
toolchain=$(cross_toolchain_file "$target" "$dir")
headers=$(host_header_directory "$dir")

extra=()
programs=(kivtool kiv_tests kivtool_tests model_digest)
if [ "$target" = windows ]; then
    freeglut=$(build_windows_freeglut "$toolchain" "$dir/freeglut")
    extra+=(-DTARNOWEL_APP=ON -DCROSS_FREEGLUT_PREFIX="$freeglut")
    programs+=(tarnowel)
else
    # The emulated tests run the generator through the build machine's shell,
    # and kivtool through its launcher.
    write_emulator_launchers "$target" "$dir" kivtool kiv_tests kivtool_tests model_digest
    extra+=(-DCROSS_MAKE_MODELS="$native" -DCROSS_KIVTOOL_COMMAND="$PWD/$dir/on-target/kivtool")
fi
[ $# -gt 0 ] && programs=("$@")

echo "Configuring $dir ($toolchain)"
cmake -S tests/cross -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCROSS_HOST_HEADERS="$PWD/$headers" \
    -DCROSS_TEST_DATA="$PWD/tests/data" -DCROSS_MODELS_DIR="$PWD/$dir/models" "${extra[@]}" >"$dir/configure.log" ||
    {
        cat "$dir/configure.log" >&2
        exit 1
    }
cmake --build "$dir" -j "${CROSS_JOBS:-$(nproc)}" --target "${programs[@]}"

rm -rf "$dir/models"
mkdir -p "$dir/models"
"$native" "$dir/models" >/dev/null
echo "Built in $dir: ${programs[*]}; the model files in $dir/models"
