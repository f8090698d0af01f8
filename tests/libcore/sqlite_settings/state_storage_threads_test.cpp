/*
 * Puts one store under several threads and checks that they share a single transaction, which
 * reaches the disk when the last writer handle is gone. Signals order the threads in the first
 * test, so its checks on the uncommitted state do not depend on timing. The second test lets
 * handles overlap freely and then counts rows and failures. The last one races the first calls for
 * the process-wide instance and looks for its file in the data folder.
 */
#include "libcore/misc/storage_location.h"
#include "libcore/sqlite_settings/state_storage.h"

#include "tests/libcore/sqlite_settings/sqlite/state_db_test_helpers.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using core::StateStorage;
using state_db_test::cli;
using state_db_test::takeSQLiteErrors;
namespace fs = std::filesystem;

namespace {

// One thread waits until another says so.
class Signal
{
public:
    void raise()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag is never cleared, so a thread that starts waiting after this call passes
        // straight through, and a signal serves for one event only.
        m_raised = true;
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition covers both a wake-up without cause and a raise that came before the wait.
        m_changed.wait(lock, [this] { return m_raised; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_raised = false;
};

class StorageThreads : public ::testing::Test
{
protected:
    void SetUp() override { takeSQLiteErrors(); }

    fs::path file() const { return temp_.path() / "state_storage"; }
    QString path() const { return QString::fromStdString(file().string()); }

    test_support::TempFolder temp_;
};

} // namespace

TEST_F(StorageThreads, AWriteOfAnotherThreadIsCommittedWhenTheLastWriterLetsGo)
{
    StateStorage storage(path());
    Signal held, written, release;
    std::thread holder([&] {
        // The handle is created and destroyed on this thread, while the other thread's write joins
        // its transaction.
        auto const writer = storage.prepareAlbumAdder();
        held.raise();
        release.wait();
    });
    held.wait();
    std::thread other([&] {
        EXPECT_TRUE(storage.setMetaSetting(QStringLiteral("from another thread"), 1));
        written.raise();
    });
    // Both waits end while the holder is still blocked on `release`, so the transaction is certain
    // to be open for the next two checks.
    written.wait();
    other.join();

    // In this process the write is there; on disk it is not, until the transaction ends.
    EXPECT_EQ(storage.getMetaSetting(QStringLiteral("from another thread")), QVariant(1));
    EXPECT_EQ(cli(file(), "SELECT count(*) FROM meta_settings_table;"), "0");
    release.raise();
    // The handle is destroyed as the thread function returns, so the commit is certain only after
    // the join.
    holder.join();
    EXPECT_EQ(cli(file(), "SELECT count(*) FROM meta_settings_table;"), "1");
    EXPECT_EQ(takeSQLiteErrors(), 0);
}

// Writer handles come and go on several threads at once while each writes its rows: every transaction that
// ends is followed by one that begins properly, and nothing is lost or left open.
TEST_F(StorageThreads, WriterHandlesComingAndGoingLoseNothing)
{
    StateStorage storage(path());
    constexpr int threads = 4;
    constexpr int rounds = 40;
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value because the loop variable changes while the
        // workers run.
        workers.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i) {
                // The handle lives for one round. Whether its end also ends the transaction
                // depends on the other threads' handles at that moment, which is the overlap being
                // tested.
                auto const writer = storage.prepareAlbumAdder();
                if (!writer)
                    ++failures;
                // Keys such as `2/17` are unique across threads and rounds, so 4 threads of 40
                // rounds must leave exactly 160 rows; a smaller count means a lost write.
                if (!storage.setMetaSetting(QStringLiteral("%1/%2").arg(t).arg(i), i))
                    ++failures;
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(cli(file(), "SELECT count(*) FROM meta_settings_table;"), std::to_string(threads * rounds));
    // No transaction was left open: a reset is allowed, and a write after it reaches the disk at once.
    EXPECT_TRUE(storage.reset());
    ASSERT_TRUE(storage.setMetaSetting(QStringLiteral("after"), true));
    EXPECT_EQ(cli(file(), "SELECT key FROM meta_settings_table;"), "after");
    EXPECT_EQ(takeSQLiteErrors(), 0);
}

TEST(StateStorageInstance, ConcurrentFirstCallsShareOneInstanceInTheDataFolder)
{
    constexpr int threads = 4;
    // Each thread writes its own element and the vector is not resized, so no lock is needed; the
    // joins make the results visible here.
    std::vector<StateStorage*> seen(threads, nullptr);
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t)
        callers.emplace_back([&seen, t] { seen[t] = StateStorage::instance(); });
    for (auto& caller : callers)
        caller.join();
    for (StateStorage* instance : seen)
        EXPECT_EQ(instance, seen[0]);
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0]->version(), 1);
    // The instance is still open at this point, so the file is checked while in use.
    fs::path const file = (core::misc::dataLocation() + QStringLiteral("/state_storage")).toStdString();
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(cli(file, "PRAGMA user_version;"), "1");
}
