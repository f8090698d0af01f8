// The logger's signal handlers, watched from outside: a helper process opens a log, leaves a record in memory
// and meets a signal; the test then reads the log and how the process ended.

#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QString>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using test_support::TempFolder;

namespace {

constexpr char bufferedText[] = "buffered before the signal";

class Helper
{
public:
    explicit Helper(std::vector<std::string> args)
    {
        args.insert(args.begin(), qEnvironmentVariable("VZ_LOG_SIGNAL_HELPER").toStdString());
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);

        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        int const error = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        out_ = out[0];
        if (error != 0)
            throw std::runtime_error(std::string("cannot start the helper: ") + strerror(error));
    }

    ~Helper()
    {
        if (pid_ > 0 && !finished_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
    }

    // What the helper printed until it printed text or closed its output, waiting at most 10 s.
    std::string readUntil(std::string const& text)
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (output_.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd ready = {out_, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0)
                continue;
            char bytes[256];
            ssize_t const n = read(out_, bytes, sizeof bytes);
            if (n <= 0)
                break;
            output_.append(bytes, static_cast<std::size_t>(n));
        }
        return output_;
    }

    // The wait status, or -1 when the helper did not end within 10 s.
    int wait()
    {
        for (int i = 0; i < 1000; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                finished_ = true;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool finished_ = false;
    std::string output_;
};

std::string describe(int status)
{
    if (status == -1)
        return "still running";
    if (WIFEXITED(status))
        return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("signal ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

std::string endedBySignal(int signal)
{
    return std::string("signal ") + strsignal(signal);
}

struct CrashCase
{
    char const* kind;
    int signal;
};

class LoggerCrashSignal : public ::testing::TestWithParam<CrashCase>
{
};

} // namespace

// The first crash signal brings the buffered record out once, and the process still ends by that signal.
TEST_P(LoggerCrashSignal, FlushesTheLogAndEndsByTheSignal)
{
    TempFolder temp;
    Helper helper({"crash", GetParam().kind, temp.str()});
    EXPECT_EQ(describe(helper.wait()), endedBySignal(GetParam().signal));
    EXPECT_EQ(test_support::countText(test_support::readRecords(temp.path()), bufferedText), 1u);
}

INSTANTIATE_TEST_SUITE_P(Signals, LoggerCrashSignal,
                         ::testing::Values(CrashCase{"segv", SIGSEGV}, CrashCase{"abort", SIGABRT},
                                           CrashCase{"fpe", SIGFPE}, CrashCase{"ill", SIGILL},
                                           CrashCase{"int", SIGINT}),
                         [](auto const& info) { return std::string(info.param.kind); });

// SIGABRT goes on to the handler that was there before the logger's; that one logs and raises SIGSEGV. The
// second signal must not flush again: its record stays unwritten, the first one is there once.
TEST(LoggerSignals, SecondSignalDoesNotFlushAgain)
{
    TempFolder temp;
    Helper helper({"crash-twice", temp.str()});
    EXPECT_EQ(describe(helper.wait()), endedBySignal(SIGSEGV));
    EXPECT_THAT(helper.readUntil("previous handler ran"), ::testing::HasSubstr("previous handler ran"));
    auto const records = test_support::readRecords(temp.path());
    EXPECT_EQ(test_support::countText(records, bufferedText), 1u);
    EXPECT_EQ(test_support::countText(records, "logged between the signals"), 0u);
}

TEST(LoggerSignals, TermWithAHandlerEndsTheEventLoopNormally)
{
    TempFolder temp;
    Helper helper({"term-handler", temp.str()});
    ASSERT_THAT(helper.readUntil("ready"), ::testing::HasSubstr("ready"));
    ASSERT_EQ(kill(helper.pid(), SIGTERM), 0);
    EXPECT_EQ(describe(helper.wait()), "exit code 0") << "3: the handler ran on a thread other than the UI thread";
    auto const records = test_support::readRecords(temp.path());
    EXPECT_EQ(test_support::countText(records, bufferedText), 1u);
    EXPECT_EQ(test_support::countText(records, "event loop ended with 0"), 1u);
}

TEST(LoggerSignals, TermWithoutAHandlerEndsTheProcessBySigterm)
{
    TempFolder temp;
    Helper helper({"term-default", temp.str()});
    ASSERT_THAT(helper.readUntil("ready"), ::testing::HasSubstr("ready"));
    ASSERT_EQ(kill(helper.pid(), SIGTERM), 0);
    EXPECT_EQ(describe(helper.wait()), endedBySignal(SIGTERM));
    EXPECT_EQ(test_support::countText(test_support::readRecords(temp.path()), bufferedText), 1u);
}
