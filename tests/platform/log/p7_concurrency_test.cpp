#include "platform/log/p7.h"

#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace platform::log;
using test_support::TempFolder;

namespace {

IClient* createClient(std::string const& args)
{
    std::string error;
    IClient* const client = P7_Create_Client(args.c_str(), &error);
    if (!client)
        ADD_FAILURE() << error;
    return client;
}

// Writers, name and module registrations and shared look-ups all at once while the files roll, with or
// without exceptional flushes from another thread: every record lands exactly once, whole, under its
// thread's name. Exceptional flushes do not roll (they are a dying process's last write), so the file
// sizes are only held to the roll size without them.
void writeFromManyThreads(bool exceptionalFlushes)
{
    TempFolder temp;
    int const writers = 6;
    int const perWriter = 1500;
    {
        IClient* const client =
            createClient("\"/P7.Dir=" + temp.str() + "\" /P7.Name=Many /P7.Roll=8kb /P7.Files=100000 /P7.Flush=1");
        ASSERT_NE(client, nullptr);
        ITrace* const trace = P7_Create_Trace(client, "many");
        ASSERT_TRUE(trace->share("ConcurrencyShared"));

        std::atomic<bool> done{false};
        std::vector<std::thread> threads;
        for (int w = 0; w < writers; ++w) {
            threads.emplace_back([w, perWriter] {
                ITrace* const shared = P7_Get_Shared_Trace("ConcurrencyShared");
                ASSERT_NE(shared, nullptr);
                std::string const name = "writer " + std::to_string(w);
                ModuleId module = NoModule;
                for (int i = 0; i < perWriter; ++i) {
                    if (i % 100 == 0) {
                        shared->registerThread(name.c_str());
                        shared->registerModule(("module " + std::to_string(i % 300)).c_str(), &module);
                    }
                    shared->trace(0, Level::Info, module, static_cast<std::uint16_t>(i), "file.cpp", "writer", "%d %d",
                                  w, i);
                }
                shared->release();
            });
        }
        threads.emplace_back([&done, exceptionalFlushes] {
            while (exceptionalFlushes && !done.load())
                P7_Exceptional_Flush();
        });
        threads.emplace_back([&done] {
            while (!done.load()) {
                if (ITrace* const shared = P7_Get_Shared_Trace("ConcurrencyShared"))
                    shared->release();
            }
        });
        for (int w = 0; w < writers; ++w)
            threads[w].join();
        done = true;
        for (std::size_t t = writers; t < threads.size(); ++t)
            threads[t].join();
        trace->release();
        client->release();
    }

    // Exceptional flushes write into the current file without rolling, so a run in which they win most of the
    // writes may end with few files: the rolling is only held to account without them.
    auto const files = test_support::logFiles(temp.path());
    if (!exceptionalFlushes) {
        EXPECT_GT(files.size(), 10u);
        for (auto const& file : files) {
            EXPECT_LE(std::filesystem::file_size(file), 8u * 1024) << file;
        }
    }

    std::map<std::string, int> seen;
    std::vector<int> next(writers, 0);
    for (auto const& record : test_support::readRecords(temp.path())) {
        ++seen[record.text];
        int w = -1, i = -1;
        ASSERT_EQ(std::sscanf(record.text.c_str(), "%d %d", &w, &i), 2) << record.text;
        ASSERT_TRUE(w >= 0 && w < writers);
        EXPECT_EQ(record.thread, "writer " + std::to_string(w));
        EXPECT_EQ(record.position, "file.cpp:" + std::to_string(i));
        EXPECT_EQ(i, next[w]) << "each writer's records stay in its order";
        next[w] = i + 1;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(writers * perWriter));
    for (auto const& [text, times] : seen)
        EXPECT_EQ(times, 1) << text;
}

} // namespace

TEST(P7Concurrency, EveryRecordLandsOnceWhileFilesRoll)
{
    writeFromManyThreads(false);
}

TEST(P7Concurrency, ExceptionalFlushesAmidWritersLoseAndRepeatNothing)
{
    writeFromManyThreads(true);
}

// Look-ups racing the release of the last owned reference: they get the trace or nothing, never a dead one.
TEST(P7Concurrency, LookUpsRaceTheLastRelease)
{
    TempFolder temp;
    std::size_t written = 0;
    for (int round = 0; round < 20; ++round) {
        IClient* const client = createClient("\"/P7.Dir=" + temp.str() + "\" /P7.Name=Race /P7.Files=1000");
        ASSERT_NE(client, nullptr);
        ITrace* const trace = P7_Create_Trace(client, "race");
        ASSERT_TRUE(trace->share("RaceShared"));
        client->release();

        std::atomic<int> started{0};
        std::atomic<int> found{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                started.fetch_add(1);
                for (int i = 0; i < 200; ++i) {
                    if (ITrace* const shared = P7_Get_Shared_Trace("RaceShared")) {
                        found.fetch_add(1);
                        shared->trace(0, Level::Debug, NoModule, 0, nullptr, nullptr, "%s", "racing");
                        shared->release();
                    }
                }
            });
        }
        while (started.load() < 4)
            std::this_thread::yield();
        trace->release();
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(P7_Get_Shared_Trace("RaceShared"), nullptr);
        written += found.load();
    }
    // Every record made through a trace that was found is in the files.
    EXPECT_EQ(test_support::countText(test_support::readRecords(temp.path()), "racing"), written);
}
