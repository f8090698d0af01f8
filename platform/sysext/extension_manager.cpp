#include "platform/sysext/extension_manager.h"

#include "platform/sysext/dispatcher.h"

#include "platform/cmio/runtime_folder.h"
#include "platform/machine/login_items.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace platform::sysext {

char const* const errorDomain = "OSSystemExtensionErrorDomain";

namespace {

using namespace std::chrono_literals;

// How long an activation waits for the started program to answer on its socket, and a deactivation for the
// program to end after SIGTERM before it is killed.
constexpr auto startAnswerTime = 5s;
constexpr auto stopTime = 3s;
constexpr auto pollStep = 20ms;
// How long a started program that ended at once is given for another instance to answer in its place.
constexpr auto handOverTime = 500ms;
constexpr char programName[] = "vezmora-camera-extension";

// The answers waiting for the UI thread. They go through a queue of our own, under a mutex, and Qt only carries the
// wake-up: the hand-over stays visible to the thread checkers, which cannot see into Qt's event queue.
std::mutex pendingMutex;
// Set on the UI thread when a request is submitted; cleared when the application object takes it down.
std::atomic<Dispatcher*> current{nullptr};
std::deque<std::function<void()>> pending;

void onUiThread(std::function<void()> call)
{
    // Under the mutex that the dispatcher's destructor takes too: a request thread that finishes while the
    // application object goes never posts to a dispatcher already destroyed.
    std::lock_guard<std::mutex> lock(pendingMutex);
    Dispatcher* dispatcher = current.load();
    if (!dispatcher)
        return;
    pending.push_back(std::move(call));
    QMetaObject::invokeMethod(dispatcher, "drain", Qt::QueuedConnection);
}

Error error(int code, std::string description, std::string reason = {})
{
    Error result;
    result.domain = errorDomain;
    result.code = code;
    result.localizedDescription = std::move(description);
    result.localizedFailureReason = std::move(reason);
    return result;
}

bool fileExists(std::string const& path)
{
    struct stat info = {};
    return ::stat(path.c_str(), &info) == 0;
}

// A process that has ended is gone even while nobody has reaped it yet.
bool processAlive(int pid)
{
    if (pid <= 0 || ::kill(pid, 0) != 0)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    auto const close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

// This process's environment with VZ_CAMERA_MAIN_PROGRAM set to this program's own executable, as the kernel names
// it: the extension then serves this program, whatever any other program of the user says of itself.
std::vector<std::string> extensionEnvironment()
{
    constexpr char name[] = "VZ_CAMERA_MAIN_PROGRAM=";
    std::vector<std::string> variables;
    for (char** variable = environ; variable && *variable; ++variable)
        if (std::strncmp(*variable, name, sizeof name - 1) != 0)
            variables.emplace_back(*variable);
    char self[4096];
    ssize_t const length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0)
        variables.push_back(name + std::string(self, static_cast<std::size_t>(length)));
    return variables;
}

// Starts the program in a session of its own, stdio on /dev/null, not a child of this process (so that it outlives
// the program and leaves no zombie here). The pid of the started program, or -1 with errno set.
int startDetached(std::string const& program)
{
    // Made before the fork: the child of a program with threads may only make async-signal-safe calls.
    std::vector<std::string> const variables = extensionEnvironment();
    std::vector<char*> environment;
    for (std::string const& variable : variables)
        environment.push_back(const_cast<char*>(variable.c_str()));
    environment.push_back(nullptr);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return -1;
    pid_t const first = ::fork();
    if (first < 0) {
        int const saved = errno;
        ::close(report[0]);
        ::close(report[1]);
        errno = saved;
        return -1;
    }
    if (first == 0) {
        ::close(report[0]);
        ::setsid();
        pid_t const second = ::fork();
        if (second != 0) {
            int const value = second > 0 ? static_cast<int>(second) : -errno;
            (void)!::write(report[1], &value, sizeof value);
            ::_exit(0);
        }
        int const null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            if (null > 2)
                ::close(null);
        }
        // Nothing of this program's descriptors but the report pipe, which closes on exec.
        for (int fd = 3; fd < 1024; ++fd) {
            if (fd != report[1])
                ::close(fd);
        }
        char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
        ::execve(program.c_str(), argv, environment.data());
        int const value = -errno;
        (void)!::write(report[1], &value, sizeof value);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    ::waitpid(first, &status, 0);
    int pid = 0;
    int failure = 0;
    // The intermediate process writes the pid; the program writes an error only when exec failed.
    if (::read(report[0], &pid, sizeof pid) != sizeof pid)
        pid = -EIO;
    int extra = 0;
    if (pid > 0 && ::read(report[0], &extra, sizeof extra) == sizeof extra && extra < 0)
        failure = -extra;
    ::close(report[0]);
    if (pid < 0 || failure != 0) {
        errno = failure != 0 ? failure : -pid;
        return -1;
    }
    return pid;
}

// Starts the extension program unless it already answers, and waits until it does, so that whoever asks next finds
// it enabled. The error to report when it cannot be started or ends at once.
std::optional<Error> ensureRunning(std::string const& identifier, std::string const& program)
{
    if (runningExtensionProcess(identifier) != 0)
        return std::nullopt;
    int const pid = startDetached(program);
    if (pid < 0)
        return error(UnknownError, "The camera extension could not be started", std::strerror(errno));
    auto const deadline = std::chrono::steady_clock::now() + startAnswerTime;
    while (runningExtensionProcess(identifier) == 0 && std::chrono::steady_clock::now() < deadline) {
        if (!processAlive(pid)) {
            // It ends at once when another instance serves the socket (two requests started one each, or the
            // first answer was only slow), and that one may be a moment from answering: no failure when an
            // extension answers.
            auto const grace = std::chrono::steady_clock::now() + handOverTime;
            while (runningExtensionProcess(identifier) == 0 && std::chrono::steady_clock::now() < grace)
                std::this_thread::sleep_for(pollStep);
            if (runningExtensionProcess(identifier) != 0)
                return std::nullopt;
            return error(UnknownError, "The camera extension ended as it started");
        }
        std::this_thread::sleep_for(pollStep);
    }
    return std::nullopt;
}

void activate(Request const& request)
{
    auto const delegate = request.delegate;
    std::string const program = extensionProgram();
    if (program.empty() || ::access(program.c_str(), X_OK) != 0) {
        onUiThread([delegate, program] {
            delegate->requestDidFailWithError(error(ExtensionNotFoundError, "The camera extension was not found",
                                                    "There is no program at \"" + program + "\""));
        });
        return;
    }
    std::string const entry = autostartEntry(request.identifier);
    if (entry.empty()) {
        onUiThread([delegate] {
            delegate->requestDidFailWithError(error(UnknownError, "The camera extension could not be registered",
                                                    "The session has no autostart folder"));
        });
        return;
    }
    ::unlink(entry.c_str());
    std::string const folder = machine::autostartFolder();
    if (machine::addLoginItem(folder, request.identifier, "Vezmora Camera Extension", program) != entry) {
        onUiThread([delegate, entry] {
            delegate->requestDidFailWithError(error(UnknownError, "The camera extension could not be registered",
                                                    "\"" + entry + "\" could not be written"));
        });
        return;
    }

    if (auto const failure = ensureRunning(request.identifier, program)) {
        onUiThread([delegate, failure] { delegate->requestDidFailWithError(*failure); });
        return;
    }
    onUiThread([delegate] { delegate->requestDidFinishWithResult(RequestResult::Completed); });
}

void deactivate(Request const& request)
{
    auto const delegate = request.delegate;
    std::string const entry = autostartEntry(request.identifier);
    int const pid = runningExtensionProcess(request.identifier);
    if (pid == 0 && (entry.empty() || !fileExists(entry))) {
        onUiThread([delegate] {
            delegate->requestDidFailWithError(error(ExtensionNotFoundError, "The camera extension is not installed"));
        });
        return;
    }
    if (pid > 0 && pid != ::getpid()) {
        ::kill(pid, SIGTERM);
        auto const deadline = std::chrono::steady_clock::now() + stopTime;
        while (processAlive(pid) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(pollStep);
        if (processAlive(pid)) {
            ::kill(pid, SIGKILL);
            // Its socket closes as it ends, a moment after the signal.
            auto const killed = std::chrono::steady_clock::now() + 1s;
            while (processAlive(pid) && std::chrono::steady_clock::now() < killed)
                std::this_thread::sleep_for(pollStep);
        }
    }
    if (!entry.empty() && ::unlink(entry.c_str()) != 0 && errno != ENOENT) {
        std::string const reason = std::strerror(errno);
        onUiThread([delegate, reason] {
            delegate->requestDidFailWithError(error(UnknownError, "The camera extension could not be removed", reason));
        });
        return;
    }
    onUiThread([delegate] { delegate->requestDidFinishWithResult(RequestResult::Completed); });
}

void properties(Request const& request)
{
    std::vector<ExtensionProperties> found;
    std::string const entry = autostartEntry(request.identifier);
    if (!entry.empty() && fileExists(entry)) {
        ExtensionProperties instance;
        instance.bundleIdentifier = request.identifier;
        // A registered extension runs whenever the session does, as the system keeps an activated extension
        // running: one that is not running (it ended, or the session does not start autostart entries) is started.
        std::string const program = extensionProgram();
        if (!program.empty() && ::access(program.c_str(), X_OK) == 0)
            ensureRunning(request.identifier, program);
        instance.enabled = runningExtensionProcess(request.identifier) != 0;
        found.push_back(instance);
    }
    auto const delegate = request.delegate;
    onUiThread([delegate, found] { delegate->requestFoundProperties(found); });
}

} // namespace

Dispatcher* Dispatcher::instance()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return nullptr;
    // A child of the application object: on its thread, and gone with it.
    auto* dispatcher = application->findChild<Dispatcher*>(QString(), Qt::FindDirectChildrenOnly);
    if (!dispatcher) {
        dispatcher = new Dispatcher;
        dispatcher->moveToThread(application->thread());
        dispatcher->setParent(application);
    }
    current = dispatcher;
    return dispatcher;
}

Dispatcher::~Dispatcher()
{
    std::lock_guard<std::mutex> lock(pendingMutex);
    current = nullptr;
}

void Dispatcher::drain()
{
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard<std::mutex> lock(pendingMutex);
            if (pending.empty())
                return;
            call = std::move(pending.front());
            pending.pop_front();
        }
        call();
    }
}

std::string extensionProgram()
{
    if (char const* given = std::getenv("VZ_CAMERA_EXTENSION_PROGRAM"); given && *given)
        return given;
    char self[4096];
    ssize_t const length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return {};
    std::string path(self, static_cast<std::size_t>(length));
    auto const slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash + 1) + programName;
}

std::string autostartEntry(std::string const& identifier)
{
    std::string const folder = machine::autostartFolder();
    if (folder.empty() || identifier.empty() || identifier.find('/') != std::string::npos || identifier == "." ||
        identifier == "..")
        return {};
    return folder + "/" + identifier + ".desktop";
}

int runningExtensionProcess(std::string const& identifier)
{
    std::string path;
    try {
        path = cmio::socketPath(identifier);
    } catch (std::exception const&) {
        return 0;
    }
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return 0;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    // A program that has stopped accepting lets its backlog fill, and a connect then waits for room for as long
    // as the send time-out allows: without one, for ever.
    timeval const connectTime = {1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &connectTime, sizeof connectTime);
    int pid = 0;
    if (::connect(fd, reinterpret_cast<sockaddr const*>(&address), sizeof address) == 0) {
        ucred peer = {};
        socklen_t size = sizeof peer;
        // Only a process of this user counts as the extension.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid())
            pid = static_cast<int>(peer.pid);
    }
    ::close(fd);
    return pid;
}

void submitRequest(Request request)
{
    if (!request.delegate || !Dispatcher::instance())
        return;
    if (request.kind == RequestKind::Activation) {
        std::string const entry = autostartEntry(request.identifier);
        if (!entry.empty() && fileExists(entry)) {
            ExtensionProperties existing;
            existing.bundleIdentifier = request.identifier;
            existing.enabled = runningExtensionProcess(request.identifier) != 0;
            ExtensionProperties extension;
            extension.bundleIdentifier = request.identifier;
            if (request.delegate->actionForReplacingExtension(existing, extension) == ReplacementAction::Cancel) {
                auto const delegate = request.delegate;
                onUiThread([delegate] {
                    delegate->requestDidFailWithError(error(RequestCanceledError, "The request was canceled"));
                });
                return;
            }
        }
    }
    auto const delegate = request.delegate;
    try {
        std::thread([request = std::move(request)] {
            switch (request.kind) {
            case RequestKind::Activation:
                activate(request);
                break;
            case RequestKind::Deactivation:
                deactivate(request);
                break;
            case RequestKind::Properties:
                properties(request);
                break;
            }
        }).detach();
    } catch (std::system_error const& failure) {
        // No thread to run it on (the process is out of threads): the request fails like any other, later, on
        // the UI thread, instead of throwing into the caller, which is often a slot.
        std::string const reason = failure.what();
        onUiThread([delegate, reason] {
            delegate->requestDidFailWithError(error(UnknownError, "The request could not be started", reason));
        });
    }
}

} // namespace platform::sysext

#include "moc_dispatcher.cpp"
