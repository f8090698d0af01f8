// The program's message handler takes Qt's warnings and errors into the log under the "qt" channel, from whatever
// thread raises them, and keeps them off the user's standard error stream unless asked for.

#include "libcore/log/logger.h"
#include "main/console.h"

#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"

#include <QLoggingCategory>
#include <QThread>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(testCategory, "vz.test")

using test_support::LogRecord;

// Sends the standard error stream into a file while it lives, and puts it back at the end, also when a check fails.
class StderrToFile
{
public:
    explicit StderrToFile(std::string const& path)
        : m_saved(::dup(STDERR_FILENO)), m_file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600))
    {
        if (m_saved >= 0 && m_file >= 0)
            ::dup2(m_file, STDERR_FILENO);
    }
    ~StderrToFile()
    {
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
        }
        if (m_file >= 0)
            ::close(m_file);
    }
    StderrToFile(StderrToFile const&) = delete;
    StderrToFile& operator=(StderrToFile const&) = delete;

    bool redirected() const { return m_saved >= 0 && m_file >= 0; }

private:
    int const m_saved;
    int const m_file;
};

void onStdThread(std::function<void()> const& raise)
{
    std::thread(raise).join();
}

void onQThread(std::function<void()> const& raise)
{
    std::unique_ptr<QThread> const thread(QThread::create(raise));
    thread->start();
    thread->wait();
}

LogRecord const* withText(std::vector<LogRecord> const& records, std::string const& text)
{
    for (auto const& record : records) {
        if (record.text == text)
            return &record;
    }
    return nullptr;
}

} // namespace

TEST(ConsoleMessages, QtMessagesOfEveryThreadReachTheLogUnderTheQtChannel)
{
    struct Case
    {
        char const* name;
        std::function<void(std::function<void()> const&)> runOn;
        std::function<void()> raise;
        std::string text;
        std::string level;
    };
    std::vector<Case> const cases = {
        {"warning on a std::thread", onStdThread, [] { qWarning("warning from a std::thread"); },
         "warning from a std::thread", "WARNING"},
        {"warning on a QThread", onQThread, [] { qWarning("warning from a QThread"); }, "warning from a QThread",
         "WARNING"},
        {"critical on a QThread", onQThread, [] { qCritical("critical from a QThread"); }, "critical from a QThread",
         "ERROR"},
        {"category warning on a std::thread", onStdThread,
         [] { qCWarning(testCategory, "category warning from a std::thread"); },
         "vz.test: category warning from a std::thread", "WARNING"},
    };

    test_support::TempFolder folder;
    std::string const stderrPath = folder.str() + "/stderr.txt";
    vezmora::console::installMessageFilter(false);
    {
        StderrToFile const redirect(stderrPath);
        ASSERT_TRUE(redirect.redirected());
        P7::Logger logger({{"/P7.Dir", folder.str()}});
        for (auto const& c : cases)
            c.runOn(c.raise);
        // The chatter is dropped, from another thread too.
        onStdThread([] { qDebug("debug from a std::thread"); });
    }

    auto const records = test_support::readRecords(folder.path());
    for (auto const& c : cases) {
        LogRecord const* record = withText(records, c.text);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->module, "qt") << c.name;
        EXPECT_EQ(record->level, c.level) << c.name;
    }
    EXPECT_EQ(records.size(), cases.size());
    EXPECT_EQ(test_support::readFile(stderrPath), "") << "the log took them, so the user's stream stays quiet";
}
