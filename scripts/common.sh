# Shared by scripts/run and scripts/test: installs the Debian packages that are missing, then configures
# and builds a tree. Sourced, not run.

VZ_ROOT=$(cd "$(dirname "$0")/.." && pwd)

vz_install_packages() {
    list="$VZ_ROOT/scripts/debian-packages.txt"
    wanted=$(sed -e 's/#.*//' "$list" | awk 'NF { print $1 }')
    missing=
    for pkg in $wanted; do
        if ! dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
            missing="$missing $pkg"
        fi
    done
    [ -z "$missing" ] && return 0

    if [ "$(id -u)" = 0 ]; then
        sudo=
    elif command -v sudo >/dev/null 2>&1; then
        sudo=sudo
    else
        echo "error: these Debian packages are missing:$missing" >&2
        echo "error: run this script as root, or install sudo, or install them yourself with apt-get." >&2
        exit 1
    fi
    echo "Installing missing Debian packages:$missing"
    $sudo apt-get update -q || exit 1
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing || exit 1
}

# The options of the two trees scripts/test builds; scripts/build-cost builds the same two.
vz_tsan_options() {
    echo "-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZ_SANITIZE=thread -DVZ_CONCURRENCY_TESTS_ONLY=ON"
}
vz_main_options() {
    echo "-DCMAKE_BUILD_TYPE=RelWithDebInfo"
}

# vz_build <build folder> [cmake options...]
# Configures the folder when it is new or was configured with other options (from a fresh cache, so that an
# option left out is really gone), then builds it.
vz_build() {
    dir=$1
    shift
    stamp="$dir/vz-configure-options"
    if [ ! -f "$dir/build.ninja" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$*" ]; then
        fresh=
        [ -f "$dir/CMakeCache.txt" ] && fresh=--fresh
        cmake $fresh -S "$VZ_ROOT" -B "$dir" -G Ninja "$@" || exit 1
        printf '%s\n' "$*" >"$stamp"
    fi
    cmake --build "$dir" || exit 1
}

vz_jobs() {
    nproc 2>/dev/null || echo 2
}
