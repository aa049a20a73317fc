#!/usr/bin/env bash
# compare_models.sh NATIVE_DIGEST MODELS_DIR TARGET_DIGEST [RUNNER...]: reads
# every fixture (tests/data, tests/data/hostile, the OBJ fuzz corpus) and every generated model in
# MODELS_DIR with this machine's model digest and with another machine's
# (TARGET_DIGEST, started through RUNNER: wine, qemu-aarch64, ...), and fails
# with the differences unless both print the same models and the same
# messages on both streams, byte for byte. Both read the same paths and write
# into the same scratch directory, one after the other, so that paths in
# messages compare too; the files are named relative to the project's root.
set -euo pipefail
native=$(realpath "$1") models=$(realpath "$2") digest=$(realpath "$3")
shift 3
cd "$(dirname "$0")/../.."
models=$(realpath --relative-to=. "$models")

files=(tests/data/*.obj tests/data/hostile/*.obj fuzz/corpus/obj/* "$models"/*.obj)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/scratch"

# digest_run NAME PROGRAM...: standard output and error of one machine's run,
# with its line ends made Unix ones (a Windows program's text streams write
# CR LF) and its exit status on a line of its own.
digest_run() {
    local name=$1 status=0
    shift
    "$@" "$work/scratch" "${files[@]}" >"$work/$name.out" 2>"$work/$name.err" </dev/null || status=$?
    echo "exit status $status" >>"$work/$name.out"
    sed -i 's/\r$//' "$work/$name.out" "$work/$name.err"
}
digest_run native "$native"
digest_run target "$@" "$digest"

failed=0
for stream in out err; do
    if ! diff -u "$work/native.$stream" "$work/target.$stream" >"$work/diff.$stream"; then
        label=output
        [ "$stream" = err ] && label=error
        echo "Standard $label differs from this machine's:" >&2
        head -n 60 "$work/diff.$stream" >&2
        failed=1
    fi
done
models_read=$(grep -c ': read ' "$work/native.out" || true)
if [ "$failed" -eq 0 ]; then
    echo "${#files[@]} files: the same models and messages as on this machine ($models_read read, the others refused alike)"
fi
exit "$failed"
