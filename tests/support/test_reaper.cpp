// vz_test_reaper: the process ctest starts for each test entry, which starts the entry's command and makes sure
// that nothing the command started outlives it.
//
//     vz_test_reaper [--nice=N] [--alone] <program> <entry> <command> [arguments...]
//
// With --nice the command runs at that niceness: the entries that keep real time (they hold a lock or run alone)
// run without it, so that on a busy machine the kernel gives them the processor before the entries that only
// compute.
//
// --alone marks an entry that ctest runs with no other entry beside it. When VZ_PAUSE_WHILE_ALONE holds the number
// of a process group (scripts/test's ThreadSanitizer build, which runs beside the main tree's tests), that group is
// stopped (SIGSTOP) while the entry runs and continued (SIGCONT) when it ends, so that the entry has the machine to
// itself. scripts/test continues the group once more after the tests, whatever became of this process.
//
// It is the "subreaper" of everything below it: a process whose parent ends (a daemon that detached itself with a
// double fork, as the camera extension does; the display server of a shell that was killed) becomes its child
// instead of init's. When the command ends, every process still left below it gets SIGTERM, then SIGKILL after
// two seconds, and is reaped. The command runs in a process group of its own; asked to stop (SIGTERM, SIGINT,
// SIGHUP, SIGQUIT, or SIGTERM from the kernel when ctest itself is killed: its parent-death signal), this process
// sends the group SIGTERM, SIGKILL five seconds later, and then ends what is left below it as above. Its exit
// status is the command's (128 plus the signal when a signal ended it or it was asked to stop).
//
// With VZ_TEST_TIMES naming a file, it appends one line there when the entry ends: the program, the entry, the wall
// milliseconds, the processor seconds (user plus system) of every process below it that was reaped, the exit
// status and the time it started (milliseconds since the epoch, to see which entries ran side by side).
// scripts/build-cost reads these lines.
//
// One thread, no library but the C one: signals are taken with sigtimedwait while blocked, never in a handler.

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double secondsNow()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Calls visit(pid, state, parent, group) for every process /proc shows.
template <typename Visit>
void forEachProcess(Visit visit)
{
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return;
    while (dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        long const pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        int const fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char text[512];
        ssize_t const length = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        if (length <= 0)
            continue;
        text[length] = '\0';
        // "pid (name) state ppid pgrp ...": the name may hold spaces and parentheses, so read after the last ')'.
        char const* close = std::strrchr(text, ')');
        char state = 0;
        long parent = 0;
        long group = 0;
        if (close && std::sscanf(close + 1, " %c %ld %ld", &state, &parent, &group) == 3)
            visit(pid_t(pid), state, pid_t(parent), pid_t(group));
    }
    ::closedir(proc);
}

// The processes whose parent is this one.
std::vector<pid_t> children()
{
    std::vector<pid_t> found;
    pid_t const self = ::getpid();
    forEachProcess([&](pid_t pid, char, pid_t parent, pid_t) {
        if (parent == self)
            found.push_back(pid);
    });
    return found;
}

// Whether every process of the group has taken its stop (or ended). A stop signal is taken when its process next
// runs, which on a busy machine may be a while after kill() returned.
bool groupStopped(pid_t group)
{
    bool stopped = true;
    forEachProcess([&](pid_t, char state, pid_t, pid_t processGroup) {
        if (processGroup == group && state != 'T' && state != 't' && state != 'Z' && state != 'X')
            stopped = false;
    });
    return stopped;
}

// Reaps every child that has ended; notes the command's status when it is among them. False when no child is left
// at all (running or not).
bool reapEnded(pid_t command, bool& commandEnded, int& commandStatus)
{
    for (;;) {
        int status = 0;
        pid_t const pid = ::waitpid(-1, &status, WNOHANG);
        if (pid < 0 && errno == ECHILD)
            return false;
        if (pid <= 0)
            return true;
        if (pid == command) {
            commandEnded = true;
            commandStatus = status;
        }
    }
}

// Waits up to `seconds` for a blocked signal; the signal, or 0 when the time ran out.
int waitForSignal(sigset_t const& signals, double seconds)
{
    timespec timeout = {};
    timeout.tv_sec = time_t(seconds);
    timeout.tv_nsec = long((seconds - double(timeout.tv_sec)) * 1e9);
    int const signal = ::sigtimedwait(&signals, nullptr, &timeout);
    return signal > 0 ? signal : 0;
}

// The process group named by VZ_PAUSE_WHILE_ALONE, or 0. Only a plain number above 1 counts: kill(-1) would reach
// every process, and this process's own group is never paused.
pid_t groupToPause()
{
    char const* text = std::getenv("VZ_PAUSE_WHILE_ALONE");
    if (!text || !*text)
        return 0;
    char* end = nullptr;
    long const group = std::strtol(text, &end, 10);
    if (*end != '\0' || group <= 1 || group > 0x7fffffffL || pid_t(group) == ::getpgrp())
        return 0;
    return pid_t(group);
}

// Ends whatever is left below this process: SIGTERM, then SIGKILL to what still runs after the grace time. A process
// that a killed one leaves behind becomes a child here too, and is ended in the next round.
void endEverythingBelow(sigset_t const& signals, pid_t command, bool& commandEnded, int& commandStatus)
{
    double const graceEnds = secondsNow() + 2.0;
    for (;;) {
        // Reading every process's /proc entry costs a few milliseconds on a busy machine: only when a child is left.
        if (!reapEnded(command, commandEnded, commandStatus))
            return;
        std::vector<pid_t> const left = children();
        if (left.empty())
            return;
        int const signal = secondsNow() < graceEnds ? SIGTERM : SIGKILL;
        for (pid_t pid : left)
            ::kill(pid, signal);
        waitForSignal(signals, 0.05);
    }
}

} // namespace

int main(int argc, char** argv)
{
    int niceness = 0;
    bool alone = false;
    if (argc > 1 && std::strncmp(argv[1], "--nice=", 7) == 0) {
        niceness = std::atoi(argv[1] + 7);
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    if (argc > 1 && std::strcmp(argv[1], "--alone") == 0) {
        alone = true;
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: vz_test_reaper [--nice=N] [--alone] <program> <entry> <command> [arguments...]\n");
        return 2;
    }
    double const started = secondsNow();
    timespec startedAt = {};
    ::clock_gettime(CLOCK_REALTIME, &startedAt);
    pid_t const parent = ::getppid();
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);

    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        sigaddset(&signals, signal);
    sigset_t previous;
    ::sigprocmask(SIG_BLOCK, &signals, &previous);
    // The parent may have ended before the death signal was asked for.
    if (::getppid() != parent)
        return 128 + SIGTERM;

    pid_t const paused = alone ? groupToPause() : 0;
    // A group that has ended already (the build is done) is no error.
    if (paused != 0 && ::kill(-paused, SIGSTOP) != 0 && errno != ESRCH)
        std::fprintf(stderr, "vz_test_reaper: cannot pause process group %d: %s\n", int(paused), std::strerror(errno));
    // The entry starts once the group has stopped, or after two seconds (a process in uninterruptible sleep takes
    // its stop when it wakes). The signals stay blocked and pending meanwhile, for the loop below.
    for (double const giveUp = secondsNow() + 2.0; paused != 0 && !groupStopped(paused) && secondsNow() < giveUp;) {
        timespec const pause = {0, 5000000};
        ::nanosleep(&pause, nullptr);
    }

    pid_t const command = ::fork();
    if (command < 0) {
        if (paused != 0)
            ::kill(-paused, SIGCONT);
        std::perror("vz_test_reaper: fork");
        return 2;
    }
    if (command == 0) {
        // A process group of its own, so that a stop reaches the shell and the test it waits for alike.
        ::setpgid(0, 0);
        if (niceness != 0 && ::setpriority(PRIO_PROCESS, 0, niceness) != 0)
            std::perror("vz_test_reaper: setpriority");
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::execvp(argv[3], argv + 3);
        std::fprintf(stderr, "vz_test_reaper: cannot start %s: %s\n", argv[3], std::strerror(errno));
        ::_exit(127);
    }

    ::setpgid(command, command);

    bool commandEnded = false;
    int commandStatus = 0;
    int stopSignal = 0;
    double killAt = 0;
    while (!commandEnded) {
        int const signal = waitForSignal(signals, stopSignal != 0 ? 0.1 : 1.0);
        if (signal != 0 && signal != SIGCHLD && stopSignal == 0) {
            // Asked to stop: the command's group gets SIGTERM and a few seconds to clean up after itself.
            stopSignal = signal;
            ::kill(-command, SIGTERM);
            killAt = secondsNow() + 5.0;
        }
        if (stopSignal != 0 && secondsNow() >= killAt)
            ::kill(-command, SIGKILL);
        reapEnded(command, commandEnded, commandStatus);
    }
    endEverythingBelow(signals, command, commandEnded, commandStatus);
    if (paused != 0)
        ::kill(-paused, SIGCONT);

    int const exitStatus = WIFEXITED(commandStatus) ? WEXITSTATUS(commandStatus)
                           : WIFSIGNALED(commandStatus) ? 128 + WTERMSIG(commandStatus)
                                                        : 1;
    if (char const* times = std::getenv("VZ_TEST_TIMES"); times && *times) {
        rusage usage = {};
        ::getrusage(RUSAGE_CHILDREN, &usage);
        double const cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        std::string const line = std::string(argv[1]) + ' ' + argv[2] + ' ' +
                                 std::to_string(long((secondsNow() - started) * 1000)) + ' ' + std::to_string(cpu) +
                                 ' ' + std::to_string(exitStatus) + ' ' +
                                 std::to_string(static_cast<long long>(startedAt.tv_sec) * 1000 + startedAt.tv_nsec / 1000000) +
                                 '\n';
        // One write with O_APPEND: the lines of entries that end side by side do not mix.
        int const fd = ::open(times, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            (void)!::write(fd, line.data(), line.size());
            ::close(fd);
        }
    }
    return stopSignal != 0 && exitStatus == 0 ? 128 + stopSignal : exitStatus;
}
