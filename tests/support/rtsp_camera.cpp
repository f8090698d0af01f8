/*
 * Runs scripted RTSP servers as child processes and learns about them through a log file they
 * write. The shared base builds the command line, launches the script and polls the log until a
 * listening entry reports the port; the derived constructors only supply interpreter, script and
 * arguments, then call start(0). Every query about requests or frames reads the log again and
 * filters its entries, so no event state is cached in the object. The port is remembered, which
 * lets a killed peer come back under the same URL.
 */
#include "tests/support/rtsp_camera.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace test_support {

namespace {

std::string supportScript(std::string const& name)
{
    char const* sourceDir = std::getenv("VZ_SOURCE_DIR");
    if (!sourceDir) {
        throw std::runtime_error("VZ_SOURCE_DIR is not set");
    }
    return std::string(sourceDir) + "/tests/support/" + name;
}

// Turns each log line into an event: the first word is the kind, the last the time, and the second
// the value when there are at least three. So "frame 12 5000000000" gives value "12" at 5 s, while
// "listening 5000000000" would leave the value empty. Lines of fewer than two words are skipped.
std::vector<RtspPeerEvent> parseEvents(std::string const& text)
{
    std::vector<RtspPeerEvent> events;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> parts;
        std::string word;
        while (words >> word) {
            parts.push_back(word);
        }
        if (parts.size() < 2) {
            continue;
        }
        RtspPeerEvent event;
        event.kind = parts.front();
        if (parts.size() > 2) {
            event.value = parts[1];
        }
        event.time = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(std::stoll(parts.back())));
        events.push_back(event);
    }
    return events;
}

} // namespace

// Launches nothing itself: the derived constructor calls start() once this base is complete, so a
// throw there still runs the destructor and stops the process.
RtspPeer::RtspPeer(std::string interpreter, std::string script, std::vector<std::string> arguments, std::string path)
    : m_interpreter(std::move(interpreter)), m_script(std::move(script)), m_arguments(std::move(arguments)),
      m_path(std::move(path))
{
    if (!m_folder.isValid()) {
        throw std::runtime_error("no temporary folder for the RTSP peer");
    }
}

RtspPeer::~RtspPeer()
{
    // Runs before the members are destroyed, so the process is stopped before its log folder is
    // removed.
    m_process.stop(2000);
}

void RtspPeer::start(int port)
{
    std::string const logPath = m_folder.filePath("events.log").toStdString();
    // Every start uses the same log path, so entries of earlier runs are counted first and skipped
    // below. Otherwise a restart could take the previous run's "listening" for the new one.
    std::size_t const linesBefore = events().size();
    std::vector<std::string> arguments{m_interpreter, m_script, "--port", std::to_string(port), "--log", logPath};
    arguments.insert(arguments.end(), m_arguments.begin(), m_arguments.end());
    m_process.start(arguments, m_folder.filePath("output.log").toStdString(), SIGKILL);
    // Loading GStreamer into the interpreter took more than 15 s once on a loaded 2-core machine.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (std::chrono::steady_clock::now() < deadline) {
        auto const all = events();
        for (std::size_t i = linesBefore; i < all.size(); ++i) {
            if (all[i].kind == "listening") {
                // With port 0 asked for, this is where the actual port becomes known; url() and
                // restart() use it from then on.
                m_port = std::stoi(all[i].value);
                return;
            }
        }
        // A process that has already ended will not report a port, so the wait stops here instead
        // of running to the deadline.
        if (!m_process.running()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string const text = output();
    m_process.stop(1000);
    throw std::runtime_error("the RTSP peer did not start: " + lastPart(text));
}

std::string RtspPeer::url(std::string const& user, std::string const& password) const
{
    std::string const credentials = user.empty() ? std::string() : user + ":" + password + "@";
    return "rtsp://" + credentials + "127.0.0.1:" + std::to_string(m_port) + m_path;
}

void RtspPeer::kill()
{
    m_process.stop(0, SIGKILL);
}

void RtspPeer::restart()
{
    if (m_process.running()) {
        kill();
    }
    // The old listener's port may linger for a moment in the kernel; a few tries cover that.
    for (int attempt = 0;; ++attempt) {
        try {
            start(m_port);
            return;
        } catch (std::runtime_error const&) {
            // Attempts 0 to 20 make 21 tries with 20 pauses of 100 ms, and the last failure
            // reaches the caller. Each try may itself wait until the deadline in start().
            if (attempt == 20) {
                throw;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

bool RtspPeer::running()
{
    return m_process.running();
}

std::vector<RtspPeerEvent> RtspPeer::events() const
{
    return parseEvents(readTextFile(m_folder.filePath("events.log").toStdString()));
}

std::vector<std::string> RtspPeer::requests() const
{
    std::vector<std::string> methods;
    for (auto const& event : events()) {
        if (event.kind == "request") {
            methods.push_back(event.value);
        }
    }
    return methods;
}

int RtspPeer::requestCount(std::string const& method) const
{
    int count = 0;
    for (auto const& request : requests()) {
        count += request == method ? 1 : 0;
    }
    return count;
}

std::string RtspPeer::output() const
{
    return readTextFile(m_folder.filePath("output.log").toStdString());
}

RtspCamera::RtspCamera(RtspCameraOptions const& options)
    // GStreamer's Python bindings are those of the system's Python.
    : RtspPeer("/usr/bin/python3", supportScript("rtsp_camera_server.py"),
               {"--path",
                options.path,
                "--video",
                options.video,
                "--file",
                options.file,
                "--audio",
                options.audio,
                "--width",
                std::to_string(options.width),
                "--height",
                std::to_string(options.height),
                "--fps",
                std::to_string(options.fps),
                "--user",
                options.user,
                "--password",
                options.password,
                "--session-timeout",
                std::to_string(options.sessionTimeout),
                "--protocols",
                options.protocols},
               options.path),
      m_options(options)
{
    // Port 0 leaves the choice to the system, so peers running side by side do not compete for a
    // fixed port.
    start(0);
}

std::vector<RtspCamera::Frame> RtspCamera::frames() const
{
    std::vector<Frame> frames;
    for (auto const& event : events()) {
        if (event.kind == "frame") {
            frames.push_back({std::stoi(event.value), event.time});
        }
    }
    return frames;
}

RtspFakeServer::RtspFakeServer(std::string const& scenario)
    : RtspPeer("python3", supportScript("rtsp_fake_server.py"), {"--scenario", scenario}, "/camera")
{
    start(0);
}

} // namespace test_support
