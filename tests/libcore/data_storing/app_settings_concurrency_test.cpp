// Several threads on one store: the store's mutex keeps their operations apart, appends from different threads
// get distinct indexes, and writes made while another thread's transaction is open are committed with it.

#include "libcore/data_storing/app_settings.h"

#include "tests/support/temp_folder.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using core::data_storing::AppSettings;

// Four writers and one transaction thread work on the same store object. The threads only count
// failures, and the assertions run on the main thread after the join. The store is then closed and
// opened again, so the final checks read what reached the file.
TEST(StoreConcurrency, ThreadsShareOneStoreWithoutLosingAWrite)
{
    test_support::TempFolder folder;
    QString const path = QString::fromStdString((folder.path() / "settings").string());
    constexpr int writers = 4;
    constexpr int valuesPerWriter = 60;
    constexpr int batches = 15;
    constexpr int batchSize = 4;

    // Sized before any thread starts. Each writer stores to its own element and the vector does
    // not grow, so no lock is needed; it is declared outside the block because the ids are needed
    // after the first store is gone.
    std::vector<int> objectOf(writers, -1);
    int batchObject = -1;
    {
        AppSettings store(path, vz::log::Channel::Settings);
        batchObject = store.createAndAppendObject(0, QStringLiteral("batches"));
        ASSERT_GT(batchObject, 0);

        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int w = 0; w < writers; ++w) {
            threads.emplace_back([&, w] {
                // All writers append under the same parent and name, which makes them compete for
                // the next index of one list.
                int const object = store.createAndAppendObject(0, QStringLiteral("threads"));
                objectOf[w] = object;
                for (int i = 0; i < valuesPerWriter; ++i) {
                    QString const name = QStringLiteral("v%1").arg(i);
                    QVariant read;
                    // The value carries the writer's number: writer 2 stores 2007 under "v7", so a
                    // value that landed in another writer's object would not match.
                    if (!store.setValue(object, name, w * 1000 + i) || !store.getValue(object, name, read) ||
                        read != QVariant(w * 1000 + i))
                        ++failures;
                    // Run on every tenth value, this mixes reads of the object tree with the
                    // writes. The thread's own append is already done, so the name must be listed.
                    if (i % 10 == 0 && store.getChildren(0).count(QStringLiteral("threads")) != 1)
                        ++failures;
                }
            });
        }
        // Transactions opened and committed on one thread while the others keep writing.
        threads.emplace_back([&] {
            for (int b = 0; b < batches; ++b) {
                if (!store.beginTransaction()) {
                    ++failures;
                    // Without a transaction there is nothing to fill or commit, so the batch is
                    // given up and counted as one failure.
                    continue;
                }
                for (int k = 0; k < batchSize; ++k) {
                    if (!store.setValue(batchObject, QStringLiteral("b%1_%2").arg(b).arg(k), b))
                        ++failures;
                }
                if (!store.commitTransaction())
                    ++failures;
            }
        });
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(failures.load(), 0);
    }

    AppSettings store(path, vz::log::Channel::Settings);
    // An append that reused an index would leave fewer than four entries in this list.
    QVector<int> listed = store.getObjectsID(0, QStringLiteral("threads"));
    ASSERT_EQ(listed.size(), writers) << "one index per append, no gap";
    std::vector<int> sortedListed(listed.begin(), listed.end());
    std::vector<int> sortedCreated = objectOf;
    // The list is in index order and objectOf in writer order, and the scheduler decides how the
    // two relate, so both are sorted before they are compared.
    std::sort(sortedListed.begin(), sortedListed.end());
    std::sort(sortedCreated.begin(), sortedCreated.end());
    EXPECT_EQ(sortedListed, sortedCreated);
    for (int w = 0; w < writers; ++w) {
        auto const values = store.getValues(objectOf[w]);
        ASSERT_EQ(values.size(), static_cast<std::size_t>(valuesPerWriter)) << w;
        EXPECT_EQ(values.at(QStringLiteral("v7")), QVariant(w * 1000 + 7));
    }
    // 15 batches of 4 differently named values, b0_0 to b14_3, make 60.
    EXPECT_EQ(store.getValues(batchObject).size(), static_cast<std::size_t>(batches * batchSize));
}

// The levels of one thread nest; another thread cannot open a level of its own inside them, since its commit
// would end this thread's level, and its writes go into the open transaction.
TEST(StoreConcurrency, OnlyTheThreadThatBeganTheTransactionNestsInIt)
{
    test_support::TempFolder folder;
    AppSettings store(QString::fromStdString((folder.path() / "settings").string()), vz::log::Channel::Settings);
    int const object = store.createAndAppendObject(0, QStringLiteral("video"));
    // Runs the call on a new thread and joins it before returning. The steps below therefore
    // happen strictly one after another, and result is read only once the thread has ended.
    auto const onAnotherThread = [](auto&& call) {
        bool result = false;
        std::thread([&] { result = call(); }).join();
        return result;
    };
    // Tells whether the name has a value at all; the value itself is dropped.
    auto const stored = [&](char const* name) {
        QVariant value;
        return store.getValue(object, QString::fromLatin1(name), value);
    };

    ASSERT_TRUE(store.beginTransaction());
    EXPECT_FALSE(onAnotherThread([&] { return store.beginTransaction(); }));
    EXPECT_TRUE(onAnotherThread([&] { return store.setValue(object, QStringLiteral("theirs"), 1); }));
    // The thread that opened the first level may open a second. Its commit ends the inner level
    // only, so the rollback that follows still undoes both writes.
    ASSERT_TRUE(store.beginTransaction());
    EXPECT_TRUE(store.setValue(object, QStringLiteral("mine"), 2));
    ASSERT_TRUE(store.commitTransaction());
    ASSERT_TRUE(store.rollbackTransaction());
    EXPECT_FALSE(stored("theirs")) << "the other thread's write went into the transaction";
    EXPECT_FALSE(stored("mine"));

    // Once it has ended, any thread begins one, and nests in its own.
    EXPECT_TRUE(onAnotherThread([&] {
        // Two begins need two commits. The && chain stops at the first call that fails, so the
        // result is true only if the whole sequence worked.
        return store.beginTransaction() && store.beginTransaction() &&
               store.setValue(object, QStringLiteral("theirs"), 3) && store.commitTransaction() &&
               store.commitTransaction();
    }));
    EXPECT_TRUE(stored("theirs"));
}
