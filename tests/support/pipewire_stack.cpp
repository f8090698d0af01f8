#include "tests/support/pipewire_stack.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

// Finds a program on PATH before any fork, so that a missing one is a clear message and the child need not
// search (the test process has threads of its own by then; the child only calls exec).
std::string findProgram(std::string const& name)
{
    char const* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty())
            continue;
        std::string const candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    throw std::runtime_error("The program " + name +
                             " is missing (see scripts/debian-packages.txt for the package that brings it)");
}

std::string readFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A started program: its output goes to a file, and it gets `deathSignal` when the test process dies, so that
// a crashed test leaves no daemon behind.
struct Child
{
    std::string name;
    std::string logPath;
    pid_t pid = 0;
    int status = 0;

    void start(std::vector<std::string> const& arguments, std::string const& log, int deathSignal = SIGKILL)
    {
        name = arguments.front();
        logPath = log;
        std::string const program = findProgram(arguments.front());
        std::vector<char*> argv;
        for (std::string const& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        int const out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out < 0)
            throw std::runtime_error("Cannot create " + log + ": " + std::strerror(errno));
        pid_t const parent = ::getpid();
        pid_t const child = ::fork();
        if (child < 0) {
            ::close(out);
            throw std::runtime_error("Cannot start " + name + ": " + std::strerror(errno));
        }
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, deathSignal);
            if (::getppid() != parent)
                ::_exit(127);
            int const null = ::open("/dev/null", O_RDONLY);
            ::dup2(null, 0);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out);
        pid = child;
    }

    bool running()
    {
        if (pid <= 0)
            return false;
        pid_t result;
        do
            result = ::waitpid(pid, &status, WNOHANG);
        while (result < 0 && errno == EINTR);
        if (result == pid || result < 0) {
            pid = 0;
            return false;
        }
        return true;
    }

    bool waitFor(int timeoutMs)
    {
        auto const deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (running()) {
            if (Clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // SIGTERM, then SIGKILL when it has not ended after graceMs; reaped either way.
    void stop(int graceMs = 5000)
    {
        if (!running())
            return;
        ::kill(pid, SIGTERM);
        if (waitFor(graceMs))
            return;
        ::kill(pid, SIGKILL);
        while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = 0;
    }

    // The exit code, or 128 + the signal, once it has ended.
    int exitStatus() const
    {
        if (WIFEXITED(status))
            return WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            return 128 + WTERMSIG(status);
        return -1;
    }

    std::string log() const { return readFile(logPath); }
};

// Runs a short command to its end (killed after timeoutMs); its exit code, and its output in `output`.
int runCommand(std::vector<std::string> const& arguments, std::string const& logPath, int timeoutMs,
               std::string* output = nullptr)
{
    Child child;
    child.start(arguments, logPath);
    if (!child.waitFor(timeoutMs)) {
        child.stop(100);
        return -1;
    }
    if (output)
        *output = child.log();
    return child.exitStatus();
}

std::string tail(std::string const& text, std::size_t bytes = 2000)
{
    return text.size() <= bytes ? text : "..." + text.substr(text.size() - bytes);
}

// Sets a variable for this process and its children, and gives the old value back at the end.
class EnvironmentChange
{
public:
    EnvironmentChange(char const* name, std::string const& value) : name_(name)
    {
        if (char const* old = std::getenv(name))
            old_ = std::string(old);
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvironmentChange()
    {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace

struct PipeWireStack::Impl
{
    std::string runtimeDir;
    std::vector<std::unique_ptr<EnvironmentChange>> environment;
    Child dbus;
    Child pipewire;
    Child wireplumber;

    ~Impl()
    {
        wireplumber.stop();
        pipewire.stop();
        dbus.stop();
        environment.clear();
        if (!runtimeDir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(runtimeDir, ignored);
        }
    }

    [[noreturn]] void fail(std::string const& what, Child const& child)
    {
        throw std::runtime_error(what + "; its output:\n" + tail(child.log()));
    }

    void start()
    {
        char const* home = std::getenv("HOME");
        std::string pattern = std::string(home && *home ? home : "/tmp") + "/pw-runtime.XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("Cannot make a runtime folder under " + pattern + ": " + std::strerror(errno));
        runtimeDir = pattern;
        ::chmod(runtimeDir.c_str(), 0700);
        std::string const bus = "unix:path=" + runtimeDir + "/bus";
        environment.push_back(std::make_unique<EnvironmentChange>("XDG_RUNTIME_DIR", runtimeDir));
        environment.push_back(std::make_unique<EnvironmentChange>("PIPEWIRE_RUNTIME_DIR", runtimeDir));
        environment.push_back(std::make_unique<EnvironmentChange>("DBUS_SESSION_BUS_ADDRESS", bus));

        // Every program is looked up first, so that a missing one is named before anything starts.
        for (char const* program : {"dbus-daemon", "pipewire", "wireplumber", "pw-cli"})
            findProgram(program);

        dbus.start({"dbus-daemon", "--session", "--address=" + bus, "--nofork", "--nopidfile"},
                   runtimeDir + "/dbus-daemon.log");
        waitUntil(dbus, "dbus-daemon did not make its socket",
                  [&] { return std::filesystem::exists(runtimeDir + "/bus"); });
        startPipeWire();
    }

    void startPipeWire()
    {
        pipewire.start({"pipewire"}, runtimeDir + "/pipewire.log");
        waitUntil(pipewire, "pipewire did not answer \"pw-cli info 0\"", [&] {
            return runCommand({"pw-cli", "info", "0"}, runtimeDir + "/pw-cli.log", 5000) == 0;
        });

        wireplumber.start({"wireplumber"}, runtimeDir + "/wireplumber.log");
        waitUntil(wireplumber, "wireplumber did not make its \"default\" metadata", [&] {
            std::string output;
            return runCommand({"pw-cli", "ls", "Metadata"}, runtimeDir + "/pw-cli.log", 5000, &output) == 0 &&
                   output.find("metadata.name = \"default\"") != std::string::npos;
        });
    }

    template <typename Ready> void waitUntil(Child& child, std::string const& what, Ready ready)
    {
        auto const deadline = Clock::now() + std::chrono::seconds(20);
        for (;;) {
            if (!child.running())
                fail(child.name + " ended with status " + std::to_string(child.exitStatus()), child);
            if (ready())
                return;
            if (Clock::now() >= deadline)
                fail(what + " within 20 s", child);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
};

PipeWireStack::PipeWireStack() : d(std::make_unique<Impl>())
{
    d->start();
}

PipeWireStack::~PipeWireStack() = default;

std::string const& PipeWireStack::runtimeDir() const
{
    return d->runtimeDir;
}

void PipeWireStack::stopPipeWire()
{
    d->wireplumber.stop();
    d->pipewire.stop();
}

void PipeWireStack::startPipeWire()
{
    if (d->pipewire.running())
        throw std::runtime_error("pipewire runs already");
    d->startPipeWire();
}

struct GstReader::Impl
{
    std::string folder;
    std::string frameFiles;
    Child process;
    int gstPid = 0;
    bool stopped = false;
    GstFrames result;

    ~Impl()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // The child of the timeout wrapper, from /proc (the wrapper forks gst-launch-1.0 at once).
    int findChild() const
    {
        DIR* proc = ::opendir("/proc");
        if (!proc)
            return 0;
        int found = 0;
        while (dirent* entry = ::readdir(proc)) {
            char* end = nullptr;
            long const pid = std::strtol(entry->d_name, &end, 10);
            if (*end || pid <= 0)
                continue;
            std::string const stat = readFile("/proc/" + std::string(entry->d_name) + "/stat");
            // "pid (comm) state ppid ...": the name may hold spaces and brackets, so read after the last ')'.
            std::size_t const close = stat.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream fields(stat.substr(close + 1));
            char state = 0;
            long parent = 0;
            fields >> state >> parent;
            if (parent == process.pid) {
                found = static_cast<int>(pid);
                break;
            }
        }
        ::closedir(proc);
        return found;
    }

    // The frame files, oldest first (multifilesink numbers them from 0).
    std::vector<std::string> frameFileNames() const
    {
        std::vector<std::string> names;
        std::error_code error;
        for (auto const& entry : std::filesystem::directory_iterator(folder, error)) {
            std::string const name = entry.path().filename().string();
            if (name.rfind("frame-", 0) == 0)
                names.push_back(entry.path().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    void collect()
    {
        if (stopped)
            return;
        stopped = true;
        result.log = process.log();
        // The last caps line of the file sink's pad is the negotiated one.
        static std::regex const caps(
            R"(filesink[^\n]*caps = video/x-raw[^\n]*width=\(int\)(\d+), height=\(int\)(\d+))");
        for (std::sregex_iterator match(result.log.begin(), result.log.end(), caps), end; match != end; ++match) {
            result.width = std::stoi((*match)[1]);
            result.height = std::stoi((*match)[2]);
        }
        if (result.width <= 0 || result.height <= 0)
            return;
        // videoconvert's RGB rows start on 4-byte boundaries.
        std::size_t const stride = (static_cast<std::size_t>(result.width) * 3 + 3) & ~std::size_t(3);
        std::size_t const frameBytes = stride * result.height;
        for (std::string const& file : frameFileNames()) {
            std::string const bytes = readFile(file);
            if (bytes.size() < frameBytes)
                continue;
            QImage image(result.width, result.height, QImage::Format_RGB888);
            for (int row = 0; row < result.height; ++row)
                std::memcpy(image.scanLine(row), bytes.data() + row * stride,
                            static_cast<std::size_t>(result.width) * 3);
            result.frames.push_back(std::move(image));
        }
    }
};

GstReader::GstReader(std::string const& nodeName, int frames, int width, int height) : d(std::make_unique<Impl>())
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vz-gst-reader.XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("Cannot make a folder for the reader's frames: " + std::string(std::strerror(errno)));
    d->folder = pattern;
    // Numbered so that the sort of the names is their order; a reader that reads until stopped keeps only its
    // last two frames, not a file that grows by 160 MB a second.
    d->frameFiles = d->folder + "/frame-%08d.rgb";
    std::string filter = "video/x-raw,format=RGB";
    if (width > 0 && height > 0)
        filter += ",width=" + std::to_string(width) + ",height=" + std::to_string(height);
    findProgram("gst-launch-1.0");
    // Always under timeout: pipewiresrc waits for ever for a node that never comes. SIGTERM when the test process
    // dies, which the wrapper passes on to gst-launch-1.0.
    d->process.start({"timeout", "20", "gst-launch-1.0", "-v", "-f", "pipewiresrc", "target-object=" + nodeName,
                      "num-buffers=" + std::to_string(frames > 0 ? frames : -1), "!", "videoconvert", "!", filter, "!",
                      "multifilesink", "max-files=" + std::to_string(frames > 0 ? 0 : 2), "location=" + d->frameFiles},
                     d->folder + "/gst.log", SIGTERM);
}

GstReader::~GstReader()
{
    if (d->process.running())
        stop();
}

int GstReader::pid()
{
    auto const deadline = Clock::now() + std::chrono::seconds(5);
    while (d->gstPid == 0 && d->process.pid > 0 && Clock::now() < deadline) {
        d->gstPid = d->findChild();
        if (d->gstPid == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return d->gstPid;
}

bool GstReader::wait(int timeoutMs)
{
    return d->process.waitFor(timeoutMs);
}

bool GstReader::running()
{
    return d->process.running();
}

int GstReader::framesReceived() const
{
    std::vector<std::string> const names = d->frameFileNames();
    if (names.empty())
        return 0;
    std::string const last = std::filesystem::path(names.back()).filename().string();
    return std::atoi(last.c_str() + std::strlen("frame-")) + 1;
}

GstFrames GstReader::stop()
{
    bool const ended = !d->process.running();
    if (!ended) {
        // The wrapper passes SIGTERM on; a reader that ignores it is killed, and the wrapper with it.
        int const gst = pid();
        ::kill(d->process.pid, SIGTERM);
        if (!d->process.waitFor(2000) && gst > 0)
            ::kill(gst, SIGKILL);
        d->process.stop(1000);
    }
    d->collect();
    d->result.exitStatus = ended ? d->process.exitStatus() : -1;
    return d->result;
}

GstFrames readFrames(std::string const& nodeName, int frames, int width, int height)
{
    GstReader reader(nodeName, frames, width, height);
    reader.wait(25000);
    return reader.stop();
}

} // namespace test_support
