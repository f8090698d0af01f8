/*
 * Starts programs for tests with fork and execve, follows them with waitpid and ends them with
 * signals. start() prepares the path, arguments, environment and log file in the parent, so the
 * child only has to wire up its descriptors and execute. From then on running() is the centre: it
 * polls the child and reaps it, and waitFor(), kill() and stop() go through it. Once the child is
 * reaped, the pid is 0 and the stored status is what exitStatus() decodes.
 */
#include "tests/support/background_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace test_support {

std::string readTextFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string lastPart(std::string const& text, std::size_t bytes)
{
    // With a limit of 2000, a text of 2500 bytes becomes three dots and its last 2000 bytes, so
    // the result may exceed the limit by three.
    return text.size() <= bytes ? text : "..." + text.substr(text.size() - bytes);
}

EnvironmentChange::EnvironmentChange(char const* name, std::string const& value) : m_name(name)
{
    // The old value is copied before setenv, which may invalidate the pointer from getenv. A
    // variable that was unset leaves m_old empty, and an empty but set one does not, so the
    // destructor can tell them apart.
    if (char const* old = std::getenv(name))
        m_old = std::string(old);
    ::setenv(name, value.c_str(), 1);
}

EnvironmentChange::~EnvironmentChange()
{
    if (m_old)
        ::setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

std::string findProgram(std::string const& name)
{
    if (name.find('/') != std::string::npos) {
        if (::access(name.c_str(), X_OK) == 0)
            return name;
        throw std::runtime_error("The program " + name + " is missing");
    }
    char const* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty PATH entry traditionally means the current directory; here it is skipped.
        if (folder.empty())
            continue;
        std::string const candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    throw std::runtime_error("The program " + name +
                             " is missing (see scripts/debian-packages.txt for the package that brings it)");
}

BackgroundProcess::~BackgroundProcess()
{
    stop();
}

void BackgroundProcess::start(std::vector<std::string> const& arguments, std::string const& logPath, int deathSignal,
                              std::map<std::string, std::string> const& environment)
{
    m_name = arguments.front();
    m_logPath = logPath;
    m_status = 0;
    m_ended = false;
    // Looked up before the fork because execve does not search PATH, and so that a missing program
    // throws in the test itself.
    std::string const program = findProgram(arguments.front());
    // The entries point into the caller's strings without copying them, and execve needs the
    // closing null pointer.
    std::vector<char*> argv;
    for (std::string const& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string const variable(*entry);
        // An inherited variable is dropped when the caller supplies one of the same name, so the
        // child never sees two values for it.
        if (!environment.count(variable.substr(0, variable.find('='))))
            variables.push_back(variable);
    }
    for (auto const& [key, value] : environment)
        variables.push_back(key + "=" + value);
    // Pointers are taken only once the list is complete, since growing the vector moves the
    // strings and could leave earlier pointers dangling.
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    // The close-on-exec flag keeps this descriptor out of the started program; the copies made by
    // dup2 do not inherit the flag and stay open as its output.
    int const out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0)
        throw std::runtime_error("Cannot create " + logPath + ": " + std::strerror(errno));
    // Remembered for the child: if the parent dies before prctl takes effect, no death signal
    // would come, so a changed parent pid makes the child exit at once.
    pid_t const parent = ::getpid();
    pid_t const child = ::fork();
    if (child < 0) {
        ::close(out);
        throw std::runtime_error("Cannot start " + m_name + ": " + std::strerror(errno));
    }
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, deathSignal);
        if (::getppid() != parent)
            ::_exit(127);
        int const null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out);
    m_pid = child;
}

bool BackgroundProcess::running()
{
    if (m_pid <= 0)
        return false;
    pid_t result;
    do
        result = ::waitpid(m_pid, &m_status, WNOHANG);
    while (result < 0 && errno == EINTR);
    // An error other than an interruption, such as no such child, also counts as ended, so waiting
    // loops cannot spin on it.
    if (result == m_pid || result < 0) {
        // Clearing the pid matters because the system may reuse a reaped one, and kill() with pid
        // 0 would signal the whole process group.
        m_pid = 0;
        m_ended = true;
        return false;
    }
    return true;
}

bool BackgroundProcess::waitFor(int timeoutMs)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (running()) {
        // Checked after running(), so even a timeout of 0 polls the child once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void BackgroundProcess::kill(int signal)
{
    if (running())
        ::kill(m_pid, signal);
}

void BackgroundProcess::stop(int graceMs, int signal)
{
    if (!running())
        return;
    ::kill(m_pid, signal);
    if (waitFor(graceMs))
        return;
    ::kill(m_pid, SIGKILL);
    // SIGKILL cannot be caught, so this wait may block; it is repeated only when a signal
    // interrupts it.
    while (m_pid > 0 && ::waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
    }
    m_pid = 0;
    m_ended = true;
}

int BackgroundProcess::exitStatus() const
{
    if (!m_ended)
        return -1;
    if (WIFEXITED(m_status))
        return WEXITSTATUS(m_status);
    // A program killed by signal 9 yields 137, the convention shells use.
    if (WIFSIGNALED(m_status))
        return 128 + WTERMSIG(m_status);
    return -1;
}

std::string BackgroundProcess::log() const
{
    return readTextFile(m_logPath);
}

int runCommand(std::vector<std::string> const& arguments, std::string const& logPath, int timeoutMs,
               std::string* output)
{
    BackgroundProcess process;
    process.start(arguments, logPath);
    if (!process.waitFor(timeoutMs)) {
        // Gives the command 100 ms to react to SIGTERM before SIGKILL; the output string is left
        // untouched in this case.
        process.stop(100);
        return -1;
    }
    if (output)
        *output = process.log();
    return process.exitStatus();
}

} // namespace test_support
