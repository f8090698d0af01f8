#include "libcore/log/logger.h"

#include "platform/log/p7.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>
#include <QTextStream>
#include <QThread>
#include <QtDebug>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <exception>
#include <iterator>

namespace P7 {

std::function<void()> Logger::_termHandler;

namespace {

constexpr char generalTraceName[] = "VezmoraGeneralLogTrace";

// What the signal handler touches: the once-only flush flag, the actions it replaced and the write end of
// the termination pipe. The rest is set up on the UI thread before the handler can need it.
constexpr int handledSignals[] = {SIGABRT, SIGFPE, SIGILL, SIGINT, SIGSEGV, SIGTERM};
struct sigaction previousActions[std::size(handledSignals)];
bool signalsInstalled = false;
std::atomic<bool> exceptionalFlushDone{false};
std::atomic<bool> terminationRequestable{false};
std::atomic<bool> verboseConsole{false};
int terminationPipe[2] = {-1, -1};

void restoreAndRaise(int signal)
{
    for (std::size_t i = 0; i < std::size(handledSignals); ++i) {
        if (handledSignals[i] == signal) {
            sigaction(signal, &previousActions[i], nullptr);
            // Blocked while this handler runs: it arrives, under the earlier action, once the handler returns.
            raise(signal);
            return;
        }
    }
}

void onSignal(int signal, siginfo_t*, void*)
{
    int const savedErrno = errno;
    if (!exceptionalFlushDone.exchange(true))
        P7_Exceptional_Flush();

    switch (signal) {
    case SIGINT:
    case SIGILL:
    case SIGABRT:
    case SIGFPE:
    case SIGSEGV:
        restoreAndRaise(signal);
        break;
    case SIGTERM:
        if (terminationRequestable.load()) {
            // The handler runs on the UI thread; here only the request is noted.
            char const request = 'T';
            ssize_t const written = ::write(terminationPipe[1], &request, 1);
            (void)written;
        } else {
            restoreAndRaise(signal);
        }
        break;
    default:
        break;
    }
    errno = savedErrno;
}

void installSignalHandlers()
{
    if (signalsInstalled)
        return;
    signalsInstalled = true;
    struct sigaction action = {};
    action.sa_sigaction = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART: after a SIGTERM that only asks the UI thread to quit, the process goes on, and its
    // interrupted system calls should not fail with EINTR for it.
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    for (std::size_t i = 0; i < std::size(handledSignals); ++i)
        sigaction(handledSignals[i], &action, &previousActions[i]);
}

bool openTerminationPipe()
{
    if (terminationPipe[0] >= 0)
        return true;
    return ::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) == 0;
}

void drainTerminationPipe()
{
    char bytes[64];
    while (::read(terminationPipe[0], bytes, sizeof bytes) > 0) {
    }
}

QPointer<QSocketNotifier>& terminationNotifier()
{
    static QPointer<QSocketNotifier> notifier;
    return notifier;
}

// A reference to the general trace for the length of one call.
class GeneralTrace
{
public:
    GeneralTrace() : m_trace(P7_Get_Shared_Trace(Logger::_GeneralLogTraceName)) {}
    ~GeneralTrace()
    {
        if (m_trace)
            m_trace->release();
    }
    GeneralTrace(GeneralTrace const&) = delete;
    GeneralTrace& operator=(GeneralTrace const&) = delete;

    platform::log::ITrace* operator->() const { return m_trace; }
    explicit operator bool() const { return m_trace != nullptr; }

private:
    platform::log::ITrace* const m_trace;
};

} // namespace

Logger::Logger(Options const& options)
{
    Options& config = getConfig();
    for (auto const& [option, value] : options)
        config[option] = value;

    std::string arguments;
    for (auto const& [option, value] : config)
        arguments += '"' + option + '=' + value + "\" ";

    installSignalHandlers();

    m_client = P7_Create_Client(arguments.c_str());
    if (!m_client) {
        qDebug("Error P7::Logger _GeneralLogClient initialization");
        return;
    }
    m_trace = P7_Create_Trace(m_client, generalTraceName, nullptr);
    if (m_trace)
        m_trace->share(_GeneralLogTraceName);
}

Logger::~Logger()
{
    if (m_trace)
        m_trace->release();
    if (m_client)
        m_client->release();
}

Logger::Options& Logger::getConfig()
{
    static Options config = {
        {"/P7.Sink", "FileBin"},
        {"/P7.Roll", "10mb"},
        {"/P7.Files", "10"},
        {"/P7.Name", "Vezmora"},
    };
    return config;
}

void Logger::registerThread(QString const& name)
{
    try {
        if (GeneralTrace trace; trace)
            trace->registerThread(name.toUtf8().constData());
    } catch (...) {
    }
}

void Logger::unregisterThread()
{
    if (GeneralTrace trace; trace)
        trace->unregisterThread();
}

bool Logger::log(TraceLevel level, QString const& text, vz::log::Channel channel, unsigned short line, char const* file,
                 char const* function)
{
    if (text.isEmpty())
        return true;
    try {
        GeneralTrace trace;
        if (!trace)
            return false;
        platform::log::ModuleId moduleId = platform::log::NoModule;
        if (char const* const name = vz::log::channelName(channel); *name)
            trace->registerModule(name, &moduleId);
        QByteArray const utf8 = text.toUtf8();
        return trace->trace(0, static_cast<platform::log::Level>(level), moduleId, line, file, function, "%s",
                            utf8.constData());
    } catch (...) {
        // Logging never throws to its callers; a record that could not be made is lost.
        return false;
    }
}

void Logger::setVerbose(bool verbose)
{
    verboseConsole.store(verbose, std::memory_order_relaxed);
}

bool Logger::verbose()
{
    return verboseConsole.load(std::memory_order_relaxed);
}

void Logger::setTerminationHandler(std::function<void()> handler)
{
    _termHandler = std::move(handler);

    // The request can only reach the handler through an event loop on the application's thread; without
    // one, SIGTERM keeps its ordinary effect rather than being swallowed.
    QCoreApplication* const application = QCoreApplication::instance();
    bool requestable =
        _termHandler && application && QThread::currentThread() == application->thread() && openTerminationPipe();
    if (requestable && !terminationNotifier()) {
        auto* notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, application);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            drainTerminationPipe();
            if (!_termHandler)
                return;
            try {
                _termHandler();
            } catch (std::exception const& e) {
                LogWrapper(Error, vz::log::Channel::Log, __LINE__, __FILE__, __func__).textStream()
                    << "Termination handler failed: " << e.what();
            } catch (...) {
                LogWrapper(Error, vz::log::Channel::Log, __LINE__, __FILE__, __func__).textStream()
                    << "Termination handler failed";
            }
        });
        terminationNotifier() = notifier;
    }
    terminationRequestable.store(requestable);
}

} // namespace P7
