#!/bin/sh
# Runs one test executable with a fresh, empty home folder, so that nothing a test writes lands in the
# user's real home. With --xvfb, the test gets a display of its own on a free Xvfb server number.
#
# With VZ_TEST_TIMES naming a file, one line is appended to it when the test ends: its program, its ctest entry's
# filter, its wall time and the processor time it and the children it waited for spent (user plus system), in
# seconds. scripts/build-cost reads the lines to tell which tests wait and which compute.
set -u
started=$(date +%s%N)
xvfb=0
if [ "${1:-}" = "--xvfb" ]; then
    xvfb=1
    shift
fi
home=$(mktemp -d "${TMPDIR:-/tmp}/vz-test-home.XXXXXX") || exit 1
xvfb_pid=
stop_xvfb() {
    # Waited for, so that the display server's time counts among the test's.
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
}
cleanup() {
    stop_xvfb
    rm -rf "$home"
}
trap cleanup EXIT INT TERM
# The tools the tests start (python3, ffmpeg, sqlite3, zip, nginx) are the Debian ones scripts/debian-packages.txt
# installs, whatever a developer's PATH puts first: a version manager's python3 shim took 6 s per start on a loaded
# machine, against half a second for the interpreter itself.
export PATH="/usr/bin:/bin:/usr/sbin:/sbin:$PATH"
export HOME="$home"
export XDG_DATA_HOME="$home/.local/share"
export XDG_CONFIG_HOME="$home/.config"
export XDG_CACHE_HOME="$home/.cache"
export XDG_RUNTIME_DIR="$home/.runtime"
export VEZMORA_DATA_HOME="$home/vezmora-data"
export VEZMORA_SHARED_HOME="$home/vezmora-shared"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

if [ "$xvfb" = 1 ]; then
    # Xvfb picks a free display number itself and writes it to the given descriptor, so tests running side by
    # side never race for one.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$home/display" >"$home/xvfb.log" 2>&1 &
    xvfb_pid=$!
    i=0
    while [ ! -s "$home/display" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
    if [ ! -s "$home/display" ]; then
        echo "run-test: Xvfb did not start:" >&2
        cat "$home/xvfb.log" >&2
        exit 1
    fi
    export DISPLAY=":$(head -n 1 "$home/display")"
    unset QT_QPA_PLATFORM
fi

"$@"
status=$?
if [ -n "${VZ_TEST_TIMES:-}" ]; then
    stop_xvfb
    # times prints the shell's own user and system time, then its children's: "0m1.250s 0m0.310s". Run in this
    # shell, not in a pipe's or a substitution's, which would have no children.
    times >"$home/times"
    cpu=$(awk 'NR == 2 { n = 0; for (i = 1; i <= 2; i++) { split($i, t, "m"); n += t[1] * 60 + t[2] } print n }' \
        "$home/times")
    ended=$(date +%s%N)
    # One short write with O_APPEND: lines of tests ending side by side do not mix.
    printf '%s %s %s %s %s\n' "$(basename "$1")" "${2:-all}" "$(((ended - started) / 1000000))" "$cpu" "$status" \
        >>"$VZ_TEST_TIMES"
fi
exit $status
