#!/bin/sh
# Runs one test executable with a fresh, empty home folder, so that nothing a test writes lands in the
# user's real home. With --xvfb, the test gets a display of its own on a free Xvfb server number.
# ctest starts it through vz_test_reaper (tests/support/test_reaper.cpp), which ends whatever is left of it.
set -u
xvfb=0
if [ "${1:-}" = "--xvfb" ]; then
    xvfb=1
    shift
fi
home=$(mktemp -d "${TMPDIR:-/tmp}/vz-test-home.XXXXXX") || exit 1
xvfb_pid=
cleanup() {
    # Waited for, so that the display server's processor time counts among the test's.
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT INT TERM
# The tools the tests start (python3, ffmpeg, sqlite3, zip, nginx) are the Debian ones scripts/debian-packages.txt
# installs, whatever a developer's PATH puts first: a version manager's python3 shim took 6 s per start on a loaded
# machine, against half a second for the interpreter itself.
export PATH="/usr/bin:/bin:/usr/sbin:/sbin:$PATH"
export HOME="$home"
# Tells the test program that this is a private home already (run by hand, it makes one of its own).
export VZ_TEST_HOME="$home"
export XDG_DATA_HOME="$home/.local/share"
export XDG_CONFIG_HOME="$home/.config"
export XDG_CACHE_HOME="$home/.cache"
export XDG_STATE_HOME="$home/.local/state"
export XDG_RUNTIME_DIR="$home/.runtime"
export VEZMORA_DATA_HOME="$home/vezmora-data"
export VEZMORA_SHARED_HOME="$home/vezmora-shared"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

if [ "$xvfb" = 1 ]; then
    # Xvfb picks a free display number itself and writes it to the given descriptor, so tests running side by
    # side never race for one. A key repeats only after 30 s held: on a busy machine xdotool's key up can come
    # later than the default 660 ms, and the repeat would be a second press the test never made.
    # VZ_TEST_XVFB_SCREENS gives a test more screens than the one ("-screen 0 1280x1024x24 -screen 1 ...").
    # shellcheck disable=SC2086
    Xvfb -displayfd 3 ${VZ_TEST_XVFB_SCREENS:--screen 0 1280x1024x24} -nolisten tcp -noreset -ardelay 30000 -arinterval 1000 \
        3>"$home/display" >"$home/xvfb.log" 2>&1 &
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
exit $status
