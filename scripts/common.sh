# Shared by scripts/run and scripts/test: installs the Debian packages that are missing, then configures
# and builds a tree. Sourced, not run.

VZ_ROOT=$(cd "$(dirname "$0")/.." && pwd)

# vz_install_packages [test]
# Installs the packages of scripts/debian-packages.txt that are missing: those the programs need, and with "test"
# also those only the tests need. A service that a newly installed package brings (nginx, tinyproxy, cron) is
# neither started nor left enabled: the tests start their own instances, and the machine should not gain a
# server because it ran the tests.
vz_install_packages() {
    list="$VZ_ROOT/scripts/debian-packages.txt"
    if [ "${1:-}" = test ]; then
        wanted=$(sed -e 's/#.*//' "$list" | awk 'NF { print $1 }')
    else
        wanted=$(sed -e 's/#.*//' "$list" | awk 'NF && $2 != "test" { print $1 }')
    fi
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
    services_before=$(ls /etc/init.d 2>/dev/null)
    policy=
    if [ ! -e /usr/sbin/policy-rc.d ]; then
        # Debian's maintainer scripts ask this file whether they may start a service; 101 says no.
        printf '#!/bin/sh\nexit 101\n' | $sudo tee /usr/sbin/policy-rc.d >/dev/null && $sudo chmod 755 /usr/sbin/policy-rc.d &&
            policy=/usr/sbin/policy-rc.d
    fi
    $sudo apt-get update -q && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
    status=$?
    [ -n "$policy" ] && $sudo rm -f "$policy"
    [ $status -eq 0 ] || exit 1
    for service in $(ls /etc/init.d 2>/dev/null); do
        case " $(echo $services_before) " in *" $service "*) continue ;; esac
        echo "Disabling the service $service that the packages brought (the tests start their own)"
        if [ -d /run/systemd/system ] && command -v systemctl >/dev/null 2>&1; then
            $sudo systemctl disable --now "$service" >/dev/null 2>&1
        fi
        $sudo update-rc.d "$service" disable >/dev/null 2>&1
    done
    return 0
}

# Every tree is compiled by Clang: over the whole main tree it compiled the unoptimised test code in two thirds of
# GCC's time and the optimised libraries in four fifths.
vz_compiler_options() {
    echo "-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14"
}
# The options of the two trees scripts/test builds; scripts/build-cost builds the same two.
vz_tsan_options() {
    echo "$(vz_compiler_options) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZ_SANITIZE=thread -DVZ_CONCURRENCY_TESTS_ONLY=ON"
}
vz_main_options() {
    echo "$(vz_compiler_options) -DCMAKE_BUILD_TYPE=Release"
}
# The tree of scripts/test --asan: the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
vz_asan_options() {
    echo "$(vz_compiler_options) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZ_SANITIZE=address"
}
# The tree scripts/run builds when scripts/test has not configured one: the programs alone.
vz_program_options() {
    echo "$(vz_compiler_options) -DCMAKE_BUILD_TYPE=Release -DVZ_BUILD_TESTS=OFF"
}

# vz_configure <build folder> [cmake options...]
# Configures the folder when it is new or was configured with other options (from a fresh cache, so that an
# option left out is really gone).
vz_configure() {
    dir=$1
    shift
    stamp="$dir/vz-configure-options"
    if [ ! -f "$dir/build.ninja" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$*" ]; then
        fresh=
        [ -f "$dir/CMakeCache.txt" ] && fresh=--fresh
        cmake $fresh -S "$VZ_ROOT" -B "$dir" -G Ninja "$@" || exit 1
        printf '%s\n' "$*" >"$stamp"
    fi
}

# vz_build <build folder> [cmake options...]
# Configures the folder (vz_configure), then builds it: everything, or the targets VZ_TARGETS names, with
# VZ_BUILD_JOBS jobs at once when it is set (ninja's own choice otherwise).
vz_build() {
    vz_configure "$@"
    # shellcheck disable=SC2086
    cmake --build "$1" ${VZ_BUILD_JOBS:+-j $VZ_BUILD_JOBS} ${VZ_TARGETS:+--target $VZ_TARGETS} || exit 1
}

vz_jobs() {
    nproc 2>/dev/null || echo 2
}

# Wall times of the steps of a run, kept for the line vz_print_steps prints.
VZ_STEPS=
vz_now() {
    date +%s
}
# vz_step <name> <started at>: records that the step ran from then to now.
vz_step() {
    VZ_STEPS="${VZ_STEPS:+$VZ_STEPS, }$1 $(vz_duration $(($(vz_now) - $2)))"
}
vz_duration() {
    printf '%dm%02ds' $(($1 / 60)) $(($1 % 60))
}
# vz_print_steps <started at>: one line with the steps' wall times and the whole run's.
vz_print_steps() {
    echo "== wall times: $VZ_STEPS; whole run $(vz_duration $(($(vz_now) - $1)))"
}

# vz_build_and_test <ThreadSanitizer folder> <main folder>
# What scripts/test runs after installing: the main tree built and the whole suite run, then the concurrency tests
# of the ThreadSanitizer tree, each step timed (vz_step). The ThreadSanitizer tree is built beside the main tree,
# from the start, in its own process group at the idle scheduling class: it takes only the processor time the main
# build and the suite leave, which the suite's waiting entries leave plenty of, and the suite keeps its pace. Its
# build output goes to <folder>/build-output.log, shown when it fails. With VZ_TSAN_BESIDE=0 the two trees are built
# and tested one after the other instead, as scripts/build-cost does to measure each build's jobs. ctest's output
# of each tree is kept in <folder>/ctest-output.log, and the whole suite's summary is repeated at the end. Sets
# vz_tsan_status and vz_main_status to ctest's exit statuses; a build that fails ends the script.
vz_build_and_test() {
    tsan_dir=$1
    main_dir=$2
    tsan_build_log="$tsan_dir/build-output.log"
    tsan_started=$(vz_now)
    vz_configure "$tsan_dir" $(vz_tsan_options)
    if [ "${VZ_TSAN_BESIDE:-1}" = 1 ]; then
        # setsid: a group of its own, so that a stopped run ends the whole build (trap below), not only the shell. A
        # session is also a scheduling group of its own where the kernel groups by session (autogroup), and the
        # groups share the processor equally whatever their tasks' class: there the new group is given the least
        # weight, nice 19, from inside (/proc/self/autogroup), before the build starts. The build's own end is kept,
        # for its wall time in the steps' line.
        rm -f "$tsan_dir/vz-build-ended"
        setsid -w sh -c 'if [ -w /proc/self/autogroup ]; then echo 19 >/proc/self/autogroup; fi 2>/dev/null
            chrt --idle 0 cmake --build "$1" -j "$2"
            status=$?
            date +%s >"$1/vz-build-ended"
            exit $status' vz-tsan-build "$tsan_dir" "$(vz_jobs)" >"$tsan_build_log" 2>&1 &
        tsan_build=$!
        trap 'kill -TERM -- "-$tsan_build" 2>/dev/null' EXIT
        trap 'kill -TERM -- "-$tsan_build" 2>/dev/null; exit 130' INT TERM
    else
        cmake --build "$tsan_dir" ${VZ_BUILD_JOBS:+-j $VZ_BUILD_JOBS} >"$tsan_build_log" 2>&1 ||
            vz_fail_tsan_build "$tsan_build_log"
        vz_step "ThreadSanitizer build" "$tsan_started"
    fi

    t=$(vz_now)
    vz_build "$main_dir" $(vz_main_options)
    vz_step "main build" "$t"
    echo "== all tests"
    t=$(vz_now)
    main_log="$main_dir/ctest-output.log"
    # An entry that must run alone stops the ThreadSanitizer build while it runs (tests/support/test_reaper.cpp);
    # the build is continued here once more in case such an entry was killed.
    pause=
    [ "${VZ_TSAN_BESIDE:-1}" = 1 ] && pause=$tsan_build
    { VZ_PAUSE_WHILE_ALONE=$pause vz_ctest "$main_dir" main; echo $? >"$main_log.status"; } 2>&1 | tee "$main_log"
    [ -n "$pause" ] && kill -CONT -- "-$pause" 2>/dev/null
    vz_main_status=$(cat "$main_log.status")
    vz_step "main tests" "$t"

    if [ "${VZ_TSAN_BESIDE:-1}" = 1 ]; then
        t=$(vz_now)
        wait "$tsan_build" || vz_fail_tsan_build "$tsan_build_log"
        trap - EXIT INT TERM
        ended=$(cat "$tsan_dir/vz-build-ended" 2>/dev/null || vz_now)
        built=$(vz_duration $((ended - tsan_started)))
        waited=$(vz_duration $(($(vz_now) - t)))
        VZ_STEPS="${VZ_STEPS:+$VZ_STEPS, }ThreadSanitizer build $built (beside the main tree; waited for $waited after"
        VZ_STEPS="$VZ_STEPS the main tests)"
    fi
    echo "== concurrency tests under ThreadSanitizer"
    t=$(vz_now)
    tsan_log="$tsan_dir/ctest-output.log"
    { vz_ctest "$tsan_dir" tsan; echo $? >"$tsan_log.status"; } 2>&1 | tee "$tsan_log"
    vz_tsan_status=$(cat "$tsan_log.status")
    vz_step "ThreadSanitizer tests" "$t"

    echo "== the whole suite, again"
    sed -n -e '/tests passed, .* tests failed out of/,$p' "$main_log"
}

# vz_asan_build_and_test <folder>
# What scripts/test --asan runs after installing: the AddressSanitizer tree built with VZ_BUILD_JOBS jobs (8 unless
# set: the machine is shared) and the whole suite run there, each step timed. Every program of an entry writes its
# reports to <folder>/sanitizer-reports (cmake/Vezmora.cmake), emptied first; ctest's output is kept in
# <folder>/ctest-output.log. Sets vz_asan_status to ctest's exit status and vz_asan_reports to the number of reports.
vz_asan_build_and_test() {
    dir=$1
    t=$(vz_now)
    VZ_BUILD_JOBS=${VZ_BUILD_JOBS:-8} vz_build "$dir" $(vz_asan_options)
    vz_step "AddressSanitizer build" "$t"
    echo "== all tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    t=$(vz_now)
    rm -rf "$dir/sanitizer-reports"
    mkdir -p "$dir/sanitizer-reports"
    log="$dir/ctest-output.log"
    { vz_ctest "$dir" asan; echo $? >"$log.status"; } 2>&1 | tee "$log"
    vz_asan_status=$(cat "$log.status")
    vz_step "AddressSanitizer tests" "$t"
    vz_asan_reports=$(grep -l -r -E "$VZ_SANITIZER_REPORT" "$dir/sanitizer-reports" | wc -l)
}

# What starts a sanitizer's report in a log. The run-time also writes notes there that report no fault (a failed
# allocation that returns null, as allocator_may_return_null asks): those are listed, not counted.
VZ_SANITIZER_REPORT='ERROR: (Address|Leak)Sanitizer|runtime error:'


# vz_sanitizer_summary <folder>: each report of the last run (entry, program and its summary line), then one line
# with the tests' and the reports' counts.
vz_sanitizer_summary() {
    dir=$1
    reports="$dir/sanitizer-reports"
    asan=0 leaks=0 undefined=0 notes=0
    for file in $(find "$reports" -type f | sort); do
        if grep -q 'ERROR: LeakSanitizer' "$file"; then
            leaks=$((leaks + 1))
        elif grep -q 'ERROR: AddressSanitizer' "$file"; then
            asan=$((asan + 1))
        elif grep -q 'runtime error:' "$file"; then
            undefined=$((undefined + 1))
        else
            notes=$((notes + 1))
            echo "${file#"$reports"/}: (a note, no report) $(grep -m 1 . "$file")"
            continue
        fi
        what=$(grep -m 1 -E '^SUMMARY: |runtime error:' "$file" || head -n 1 "$file")
        echo "${file#"$reports"/}: $what"
    done
    tests=$(sed -n -e 's/.*% tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1 \2/p' "$dir/ctest-output.log")
    failed=${tests% *}
    total=${tests#* }
    [ -z "$tests" ] && failed=? total=?
    passed=?
    [ "$total" != ? ] && passed=$((total - failed))
    echo "== AddressSanitizer tree: $passed tests passed, $failed failed out of $total;" \
        "$((asan + leaks + undefined)) sanitizer reports ($asan memory, $leaks leaks, $undefined undefined" \
        "behaviour; $notes notes) in $reports"
}

# vz_fail_tsan_build <log>: the end of a ThreadSanitizer build that failed, and the end of the script.
vz_fail_tsan_build() {
    tail -n 60 "$1"
    echo "error: the ThreadSanitizer tree did not build; its whole output: $1" >&2
    exit 1
}

# vz_ctest <folder> <tree>: runs a tree's tests, with as many slots per core as the tree's entries were given
# (cmake/Vezmora.cmake: an entry that mostly waits takes one slot, one that computes a whole core's). With
# VZ_TEST_TIMES_DIR set, each entry's times go to <tree>.txt there (tests/support/test_reaper.cpp).
vz_ctest() {
    per_core=$(cat "$1/vz-test-slots-per-core" 2>/dev/null || echo 1)
    ${VZ_TEST_TIMES_DIR:+env VZ_TEST_TIMES="$VZ_TEST_TIMES_DIR/$2.txt"} \
        ctest --test-dir "$1" --output-on-failure -j "$(($(vz_jobs) * per_core))"
}

# vz_report_failures <build folder> <what>: repeats what failed in a tree's tests, for the end of the output.
vz_report_failures() {
    echo "== what failed $2"
    grep -E -A3 '\*\*\*|SUMMARY: ThreadSanitizer|: Failure$|^\[  FAILED  \]' "$1/ctest-output.log" | head -n 60
    echo "error: tests failed $2" >&2
}

# vz_processes_from <build folder>...
# Prints "<pid>:<start time>" of every process running from one of the folders: its program lies there, or it was
# started with its working folder there, as the helpers that tests start are.
vz_processes_from() {
    for proc in /proc/[0-9]*; do
        pid=${proc#/proc/}
        [ "$pid" = $$ ] && continue
        exe=$(readlink "$proc/exe" 2>/dev/null) || continue
        cwd=$(readlink "$proc/cwd" 2>/dev/null)
        for dir in "$@"; do
            case "$exe/" in "$dir"/*) ;; *) case "$cwd/" in "$dir"/*) ;; *) continue ;; esac ;; esac
            # The 22nd field of stat is the start time; the command name before it may hold spaces.
            started=$(sed -e 's/.*) //' "$proc/stat" 2>/dev/null | awk '{ print $20 }')
            echo "$pid:$started"
            break
        done
    done
}

# vz_check_no_leftovers "<processes before the tests>" <build folder>...
# Every process that a test started ends with the test. One still running from the folders that was not running
# before the tests (the user's own Vezmora or camera extension may be) is listed, ended, and fails the check.
vz_check_no_leftovers() {
    before=$1
    shift
    sleep 1
    found=
    for entry in $(vz_processes_from "$@"); do
        case " $before " in *" $entry "*) continue ;; esac
        pid=${entry%%:*}
        echo "error: a test left this process running: $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
        found="$found $pid"
    done
    [ -z "$found" ] && { echo "== no test left a process running"; return 0; }
    # shellcheck disable=SC2086
    kill -TERM $found 2>/dev/null
    sleep 2
    # shellcheck disable=SC2086
    kill -KILL $found 2>/dev/null
    return 1
}
