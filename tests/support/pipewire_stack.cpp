#include "tests/support/pipewire_stack.h"

#include "tests/support/background_process.h"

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

// Where a reader's frame files go: /dev/shm, a file system in memory, when there is one. A reader writes each frame
// it gets to a file of its own, dozens of them a second; on the disk's file system allocating, journalling and
// deleting those files took a third of the processor time of the camera tests.
std::filesystem::path readerFramesBase()
{
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// Sets a variable for this process and its children, and gives the old value back at the end.
} // namespace

struct PipeWireStack::Impl
{
    std::string runtimeDir;
    std::vector<std::unique_ptr<EnvironmentChange>> environment;
    BackgroundProcess dbus;
    BackgroundProcess pipewire;
    BackgroundProcess wireplumber;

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

    [[noreturn]] void fail(std::string const& what, BackgroundProcess const& child)
    {
        throw std::runtime_error(what + "; its output:\n" + lastPart(child.log()));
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

    template <typename Ready> void waitUntil(BackgroundProcess& child, std::string const& what, Ready ready)
    {
        auto const deadline = Clock::now() + std::chrono::seconds(20);
        for (;;) {
            if (!child.running())
                fail(child.name() + " ended with status " + std::to_string(child.exitStatus()), child);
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
    BackgroundProcess process;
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
            std::string const stat = readTextFile("/proc/" + std::string(entry->d_name) + "/stat");
            // "pid (comm) state ppid ...": the name may hold spaces and brackets, so read after the last ')'.
            std::size_t const close = stat.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream fields(stat.substr(close + 1));
            char state = 0;
            long parent = 0;
            fields >> state >> parent;
            if (parent == process.pid()) {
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
        static std::regex const rate(R"(filesink[^\n]*caps = video/x-raw[^\n]*framerate=\(fraction\)(\d+)/(\d+))");
        for (std::sregex_iterator match(result.log.begin(), result.log.end(), rate), end; match != end; ++match) {
            result.rateNumerator = std::stoi((*match)[1]);
            result.rateDenominator = std::stoi((*match)[2]);
        }
        if (result.width <= 0 || result.height <= 0)
            return;
        // videoconvert's RGB rows start on 4-byte boundaries.
        std::size_t const stride = (static_cast<std::size_t>(result.width) * 3 + 3) & ~std::size_t(3);
        std::size_t const frameBytes = stride * result.height;
        for (std::string const& file : frameFileNames()) {
            std::string const bytes = readTextFile(file);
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
    std::string pattern = (readerFramesBase() / "vz-gst-reader.XXXXXX").string();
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
    while (d->gstPid == 0 && d->process.pid() > 0 && Clock::now() < deadline) {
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
        ::kill(d->process.pid(), SIGTERM);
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
