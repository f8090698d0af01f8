/*
 * Stress tests that call the logger from several threads at once and check the result afterwards
 * from the log files. The threads write their own number and a loop counter into each text, so a
 * record can be parsed back to work out which thread name, channel and position it must carry. One
 * test joins its threads before the logger is destroyed and can therefore demand exact counts; the
 * other destroys the logger under running threads and checks just what did land.
 */
#include "libcore/log/log_wrapper.h"
#include "libcore/log/logger.h"

#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"

#include <QString>
#include <QTextStream>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

using test_support::TempFolder;

namespace {

class LoggerConcurrency : public ::testing::Test
{
protected:
    // getConfig() gives access to options shared by the whole process, so a copy is kept here and
    // assigned back in TearDown. Otherwise the 4 KB roll size of one test would still apply to the
    // next logger created.
    void SetUp() override { savedConfig_ = P7::Logger::getConfig(); }
    void TearDown() override { P7::Logger::getConfig() = savedConfig_; }

    TempFolder temp_;

private:
    P7::Logger::Options savedConfig_;
};

} // namespace

// Threads name themselves, rename, unregister and log through wrappers (some flushed half-way) while the
// files roll under them: every record arrives once, whole, under the name its thread had at the time.
TEST_F(LoggerConcurrency, ThreadsLogAndNameThemselvesWhileFilesRoll)
{
    int const threadCount = 6;
    int const perThread = 800;
    {
        // The small roll size makes the files change often during the run, while the high file
        // limit keeps old ones from being removed, which would lose records counted below.
        P7::Logger logger({{"/P7.Dir", temp_.str()}, {"/P7.Roll", "4kb"}, {"/P7.Files", "100000"}, {"/P7.Flush", "1"}});
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([t, perThread] {
                for (int i = 0; i < perThread; ++i) {
                    int const phase = i / 200;
                    if (i % 200 == 0) {
                        if (phase == 3)
                            P7::Logger::unregisterThread();
                        else
                            P7::Logger::registerThread(QString("NDI Receive: %1 %2").arg(t).arg(phase));
                    }
                    P7::LogWrapper wrapper(P7::Info, vz::log::allChannels[i % 7], static_cast<unsigned short>(i),
                                           "thread.cpp", "run");
                    // Every tenth pass sends two records from one wrapper. For t = 2 and i = 10
                    // the flush sends "head 2 10" without a position, then the wrapper's
                    // destruction at the end of the pass sends "2 10" with "thread.cpp:10".
                    if (i % 10 == 0) {
                        wrapper.textStream() << "head " << t << ' ' << i;
                        wrapper.flush();
                    }
                    wrapper.textStream() << t << ' ' << i;
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
    }

    auto const files = test_support::logFiles(temp_.path(), "Vezmora_");
    EXPECT_GT(files.size(), 10u);
    for (auto const& file : files)
        EXPECT_LE(std::filesystem::file_size(file), 4096u) << file;

    std::map<std::string, int> seen;
    for (auto const& record : test_support::readRecords(temp_.path())) {
        ++seen[record.text];
        int t = -1;
        int i = -1;
        bool const head = record.text.rfind("head ", 0) == 0;
        // An ASSERT, because a failed parse would leave i at -1 and the channel lookup below would
        // use a negative index.
        ASSERT_EQ(std::sscanf(record.text.c_str() + (head ? 5 : 0), "%d %d", &t, &i), 2) << record.text;
        int const phase = i / 200;
        if (phase == 3)
            EXPECT_EQ(record.thread.find("NDI"), std::string::npos) << record.text;
        else
            EXPECT_EQ(record.thread, "NDI Receive: " + std::to_string(t) + " " + std::to_string(phase)) << record.text;
        EXPECT_EQ(record.module, vz::log::channelName(vz::log::allChannels[i % 7]));
        EXPECT_EQ(record.position, head ? "" : "thread.cpp:" + std::to_string(i));
    }
    // 6 * 800 plain records and 6 * 80 heads make 5280 distinct texts; a lost record lowers this
    // number, a repeated one shows up in the loop below.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(threadCount * perThread + threadCount * perThread / 10));
    for (auto const& [text, times] : seen)
        EXPECT_EQ(times, 1) << text;
}

// The logger goes away while other threads log: their records land whole or are dropped, nothing hangs.
TEST_F(LoggerConcurrency, LoggingRacesTheLoggersEnd)
{
    std::atomic<bool> stop{false};
    std::atomic<int> started{0};
    std::atomic<int> logged{0};
    std::vector<std::thread> threads;
    auto logger = std::make_unique<P7::Logger>(P7::Logger::Options{{"/P7.Dir", temp_.str()}});
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            started.fetch_add(1);
            for (int i = 0; !stop.load(); ++i) {
                P7::Logger::registerThread(QString("racer %1").arg(t));
                P7::LogWrapper(P7::Debug, vz::log::Channel::Ndi).textStream() << "racer " << t << " record " << i;
                logged.fetch_add(1);
            }
        });
    }
    // A record written before the end must be in the files; on a loaded machine a started thread may not have
    // written one within the pause below, so the pause counts from the first whole record.
    while (started.load() < 4 || logged.load() == 0)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The racers are still inside their loops here, and the second pause gives them time to go on
    // logging with no logger left.
    logger.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    for (auto& thread : threads)
        thread.join();

    auto const records = test_support::readRecords(temp_.path());
    EXPECT_FALSE(records.empty());
    for (auto const& record : records) {
        int t = -1;
        int i = -1;
        ASSERT_EQ(std::sscanf(record.text.c_str(), "racer %d record %d", &t, &i), 2) << record.text;
        EXPECT_EQ(record.thread, "racer " + std::to_string(t));
        EXPECT_EQ(record.module, "ndi");
    }
}
