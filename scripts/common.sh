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

# vz_build <build folder> [cmake options...]
vz_build() {
    dir=$1
    shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$VZ_ROOT" -B "$dir" -G Ninja "$@" || exit 1
    fi
    cmake --build "$dir" || exit 1
}

vz_jobs() {
    nproc 2>/dev/null || echo 2
}
