#include "platform/log/p7.h"

#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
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

namespace {

using Clock = std::chrono::steady_clock;

// The descriptor of this process that has the file open; -1 when none has.
int descriptorOf(std::filesystem::path const& file)
{
    std::error_code ec;
    for (auto const& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(entry.path(), linkError) == file)
            return std::stoi(entry.path().filename().string());
    }
    return -1;
}

// Waits until a thread of this process sleeps in a write to a full pipe; false when none did in time.
bool blockedInPipeWrite()
{
    auto const deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        std::error_code ec;
        for (auto const& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
            std::ifstream wchan(task.path() / "wchan");
            std::string where;
            // The name the kernel gives the place differs between versions.
            if (wchan >> where && (where == "pipe_write" || where == "anon_pipe_write"))
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// The reading end of the pipe put in the log file's place. Nothing is read until start(); from then on everything
// is read to the end, which comes when the client closes its file. The destructor starts it too, so that a test that
// stops early never leaves the flusher blocked.
class PipeReader
{
public:
    explicit PipeReader(int fd)
        : m_fd(fd), m_thread([this, go = m_go.get_future()]() mutable {
              go.wait();
              char block[4096];
              for (ssize_t n; (n = ::read(m_fd, block, sizeof block)) != 0;) {
                  if (n < 0 && errno == EINTR)
                      continue;
                  if (n < 0)
                      break;
                  m_bytes.append(block, static_cast<std::size_t>(n));
              }
          })
    {}
    ~PipeReader()
    {
        start();
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
    }
    void start()
    {
        if (!m_started.exchange(true))
            m_go.set_value();
    }
    // Everything the client wrote; waits for its end.
    std::string const& all()
    {
        start();
        if (m_thread.joinable())
            m_thread.join();
        return m_bytes;
    }

private:
    int const m_fd;
    std::promise<void> m_go;
    std::atomic<bool> m_started{false};
    std::string m_bytes;
    std::thread m_thread;
};

} // namespace

// The flusher writes with no lock held: a log file that stops taking bytes (a pipe of one page that nobody reads,
// put in the file's place) holds up the flusher alone, and a record made on another thread meanwhile is taken at
// once and lands behind the ones before it.
TEST(P7Concurrency, ARecordIsTakenWhileTheFlusherWaitsForTheDisk)
{
    TempFolder temp;
    IClient* client = createClient("\"/P7.Dir=" + temp.str() + "\" /P7.Name=Stalled /P7.Flush=1");
    ASSERT_NE(client, nullptr);
    auto const files = test_support::logFiles(temp.path());
    ASSERT_EQ(files.size(), 1u);
    int const file = descriptorOf(files.front());
    ASSERT_GE(file, 0);
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    ASSERT_GE(::fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096), 0);
    ASSERT_EQ(::dup3(pipeEnds[1], file, O_CLOEXEC), file);
    ::close(pipeEnds[1]);
    PipeReader reader(pipeEnds[0]);
    ITrace* const trace = P7_Create_Trace(client, "stalled");
    // Whatever happens, the client ends (closing the pipe, which ends the reader) with the reader running.
    auto const release = [&reader, &client, trace] {
        if (!client)
            return;
        reader.start();
        trace->release();
        std::exchange(client, nullptr)->release();
    };
    struct AtExit
    {
        std::function<void()> run;
        ~AtExit() { run(); }
    } const atExit{release};

    // Four times what the pipe holds: the flusher's write blocks part way.
    std::string const filler(2000, 'x');
    for (int i = 0; i < 8; ++i)
        trace->trace(0, Level::Info, NoModule, 0, nullptr, nullptr, "filler %d %s", i, filler.c_str());
    ASSERT_TRUE(blockedInPipeWrite());

    std::future<void> other = std::async(std::launch::async, [trace] {
        trace->trace(0, Level::Info, NoModule, 0, nullptr, nullptr, "%s", "made while the disk waits");
    });
    // A copy into memory takes microseconds, also under ThreadSanitizer on a busy machine.
    EXPECT_EQ(other.wait_for(std::chrono::seconds(1)), std::future_status::ready);
    reader.start();
    other.get();
    release();

    auto const records = test_support::parseRecords(reader.all());
    ASSERT_EQ(records.size(), 9u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(records[i].text, "filler " + std::to_string(i) + " " + filler);
    EXPECT_EQ(records[8].text, "made while the disk waits");
}
