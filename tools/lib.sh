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

# The packages every build needs.
BUILD_PACKAGES=(cmake ninja-build g++ freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev
                libgl1-mesa-dri libgtest-dev libgmock-dev libbenchmark-dev)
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
