// A process for the signal tests to watch from outside: it opens the log in the folder it is given, leaves
// one record in memory and then meets a signal in the way its first argument says:
//     crash segv|abort|fpe|ill|int <folder>   a real fault (or abort, or SIGINT) on the main thread
//     crash-twice <folder>                    SIGABRT, whose earlier handler logs and raises SIGSEGV
//     term-handler <folder>                   waits in an event loop for SIGTERM, with a termination handler
//     term-default <folder>                   waits for SIGTERM without one
// It prints "ready" once the parent may send SIGTERM. Exit codes: 2 when the record had already reached the
// file (the test would prove nothing), 3 when the termination handler ran on the wrong thread, 64 for bad use.

#include "libcore/log/log_wrapper.h"
#include "libcore/log/logger.h"

#include "tests/support/log_reader.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr char bufferedText[] = "buffered before the signal";

void say(char const* text)
{
    ssize_t const written = ::write(STDOUT_FILENO, text, std::strlen(text));
    (void)written;
}

P7::Logger::Options options(char const* folder)
{
    // The long flush delay keeps records in memory: only a flush on the signal can bring them out.
    return {{"/P7.Dir", folder}, {"/P7.Flush", "600000"}};
}

void logBuffered(char const* folder)
{
    P7::Logger::registerThread("UI");
    P7::LogWrapper(P7::Info, vz::log::Channel::Log, __LINE__, __FILE__, __func__).textStream() << bufferedText;
    if (test_support::countText(test_support::readRecords(folder), bufferedText) != 0)
        std::_Exit(2);
}

// The division by zero is meant to trap: the undefined-behaviour check must not report it first.
__attribute__((no_sanitize("undefined"))) int crash(std::string const& kind, char const* folder)
{
    P7::Logger logger(options(folder));
    logBuffered(folder);
    if (kind == "segv") {
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
    } else if (kind == "abort") {
        std::abort();
    } else if (kind == "fpe") {
        // Both operands unknown to the compiler, so that a real division instruction traps.
        volatile int one = 1;
        volatile int zero = 0;
        volatile int quotient = one / zero;
        (void)quotient;
    } else if (kind == "ill") {
        __builtin_trap();
    } else if (kind == "int") {
        raise(SIGINT);
    }
    return 64;
}

void onAbortBeforeTheLogger(int)
{
    // Runs after the logger's handler has flushed and handed SIGABRT back to this earlier action. The record
    // made here stays in memory unless the next signal flushes once more, which it must not.
    say("previous handler ran\n");
    P7::LogWrapper(P7::Info, vz::log::Channel::Log).textStream() << "logged between the signals";
    raise(SIGSEGV);
}

int crashTwice(char const* folder)
{
    struct sigaction action = {};
    action.sa_handler = onAbortBeforeTheLogger;
    sigemptyset(&action.sa_mask);
    sigaction(SIGABRT, &action, nullptr);

    P7::Logger logger(options(folder));
    logBuffered(folder);
    raise(SIGABRT);
    return 64;
}

int termWithHandler(int argc, char** argv, char const* folder)
{
    QCoreApplication app(argc, argv);
    P7::Logger logger(options(folder));
    std::atomic<bool> ranOnUiThread{false};
    P7::Logger::setTerminationHandler([&] {
        ranOnUiThread = QThread::currentThread() == app.thread();
        QCoreApplication::quit();
    });
    logBuffered(folder);

    // SIGTERM is left to a thread other than the UI thread, as the kernel may do with any process-directed
    // signal: the handler must still run on the UI thread.
    std::atomic<bool> done{false};
    std::thread catcher([&] {
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, nullptr);

    QTimer::singleShot(0, [] { say("ready\n"); });
    int const code = app.exec();
    done = true;
    catcher.join();
    P7::LogWrapper(P7::Info, vz::log::Channel::Log).textStream() << "event loop ended with " << code;
    return ranOnUiThread ? code : 3;
}

int termWithoutHandler(char const* folder)
{
    P7::Logger logger(options(folder));
    logBuffered(folder);
    say("ready\n");
    for (int i = 0; i < 3000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 64;
}

} // namespace

#if defined(VZ_ASAN)
// The faults here are the point: they must end the process by their signal, through the logger's handlers, as in
// any other build, not be caught and reported by AddressSanitizer. (The options of the environment come after
// these.)
extern "C" char const* __asan_default_options()
{
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
}
#endif

int main(int argc, char** argv)
{
    // Crashes on purpose: no core files.
    rlimit const noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    std::string const mode = argc > 1 ? argv[1] : "";
    if (mode == "crash" && argc == 4)
        return crash(argv[2], argv[3]);
    if (mode == "crash-twice" && argc == 3)
        return crashTwice(argv[2]);
    if (mode == "term-handler" && argc == 3)
        return termWithHandler(argc, argv, argv[2]);
    if (mode == "term-default" && argc == 3)
        return termWithoutHandler(argv[2]);
    return 64;
}
