#include "libcore/misc/error_queue/error_notification_queue.h"

#include "libcore/misc/error_queue/error.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

using core::error::ErrorNotificationQueue;
using core::error::IError;
using core::error::Microphone;
using core::error::MicrophoneErrorType;
using core::error::SQLiteError;

// What instance() gives each of several threads that call it at the same moment.
std::vector<ErrorNotificationQueue*> instancesSeenByRacingThreads(int count)
{
    std::atomic<bool> go{false};
    std::vector<ErrorNotificationQueue*> seen(std::size_t(count), nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            while (!go.load()) {
            }
            seen[std::size_t(i)] = &ErrorNotificationQueue::instance();
        });
    }
    go = true;
    for (auto& thread : threads) {
        thread.join();
    }
    return seen;
}

// The queue is one per process; every test starts and ends with it empty and with its own connections gone.
class ErrorQueue : public ::testing::Test
{
protected:
    void SetUp() override { drain(); }
    void TearDown() override
    {
        for (auto const& connection : connections) {
            QObject::disconnect(connection);
        }
        drain();
    }

    static void drain()
    {
        while (ErrorNotificationQueue::instance().popError()) {
        }
    }

    // A direct connection: the counter runs on the posting thread.
    void countEmissions(std::atomic<int>& counter)
    {
        connections.push_back(QObject::connect(&ErrorNotificationQueue::instance(),
                                               &ErrorNotificationQueue::errorEnqueued, [&counter] { ++counter; }));
    }

    std::vector<QMetaObject::Connection> connections;
};

std::shared_ptr<IError> microphone(int producer, int sequence)
{
    return std::make_shared<Microphone>(QStringLiteral("mic %1").arg(producer), MicrophoneErrorType::Other,
                                        QVariant(sequence));
}

TEST_F(ErrorQueue, PopOnEmptyQueueGivesEmptyPointer)
{
    EXPECT_EQ(ErrorNotificationQueue::instance().popError(), nullptr);
    EXPECT_EQ(ErrorNotificationQueue::instance().popError(), nullptr);
}

TEST_F(ErrorQueue, RecordsComeOutOldestFirstWithTheirFields)
{
    std::atomic<int> emissions{0};
    countEmissions(emissions);
    auto& queue = ErrorNotificationQueue::instance();

    auto const database = std::make_shared<SQLiteError>();
    queue.enqueueError(database);
    queue.enqueueError(std::make_shared<Microphone>(QStringLiteral("USB Mic"), MicrophoneErrorType::CaptureStatus4,
                                                    QVariant(QStringLiteral("device lost"))));
    EXPECT_EQ(emissions.load(), 2);

    auto const first = queue.popError();
    ASSERT_EQ(first, database) << "the queue hands back the record itself";
    EXPECT_EQ(first->kind(), 1);

    auto const second = queue.popError();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->kind(), 2);
    auto const* mic = dynamic_cast<Microphone const*>(second.get());
    ASSERT_NE(mic, nullptr);
    EXPECT_EQ(mic->name(), QStringLiteral("USB Mic"));
    EXPECT_EQ(mic->microphoneErrorType(), MicrophoneErrorType::CaptureStatus4);
    EXPECT_EQ(static_cast<int>(mic->microphoneErrorType()), 2);
    EXPECT_EQ(mic->platformError(), QVariant(QStringLiteral("device lost")));

    EXPECT_EQ(queue.popError(), nullptr);
    EXPECT_EQ(emissions.load(), 2) << "popping emits nothing";
}

TEST_F(ErrorQueue, EmptyPointerIsNotQueued)
{
    std::atomic<int> emissions{0};
    countEmissions(emissions);
    ErrorNotificationQueue::instance().enqueueError(nullptr);
    EXPECT_EQ(emissions.load(), 0);
    EXPECT_EQ(ErrorNotificationQueue::instance().popError(), nullptr);
}

TEST_F(ErrorQueue, PoppedRecordIsReleasedByTheQueue)
{
    std::weak_ptr<IError> watch;
    {
        auto record = std::make_shared<SQLiteError>();
        watch = record;
        ErrorNotificationQueue::instance().enqueueError(std::move(record));
    }
    EXPECT_FALSE(watch.expired()) << "the queue holds it";
    ErrorNotificationQueue::instance().popError();
    EXPECT_TRUE(watch.expired());
}

TEST_F(ErrorQueue, InstanceIsOneQueueWhenFirstUsedFromManyThreads)
{
    // The fixture already made the queue; the other tests cover its first use too (see main). Here many threads
    // race on instance() and all must see one object.
    for (auto* queue : instancesSeenByRacingThreads(8)) {
        EXPECT_EQ(queue, &ErrorNotificationQueue::instance());
    }
}

// Posters and poppers run together: nothing is lost or duplicated, every poster's records come out in its own
// posting order, and each post emits exactly once, on the posting thread.
TEST_F(ErrorQueue, ManyThreadsPostAndPopConcurrently)
{
    constexpr int Posters = 4;
    constexpr int Poppers = 2;
    constexpr int PerPoster = 2000;
    auto& queue = ErrorNotificationQueue::instance();

    std::atomic<int> emissions{0};
    std::atomic<int> emittedOnMainThread{0};
    QThread* const mainThread = QThread::currentThread();
    connections.push_back(QObject::connect(&queue, &ErrorNotificationQueue::errorEnqueued, [&] {
        ++emissions;
        if (QThread::currentThread() == mainThread) {
            ++emittedOnMainThread;
        }
    }));

    std::atomic<int> postersLeft{Posters};
    // (poster, sequence) in the order each popper took them.
    std::vector<std::vector<std::pair<int, int>>> perPopper(Poppers);

    std::vector<std::thread> threads;
    for (int p = 0; p < Poppers; ++p) {
        threads.emplace_back([&, p] {
            auto take = [&] {
                while (auto record = queue.popError()) {
                    auto const* mic = dynamic_cast<Microphone const*>(record.get());
                    ASSERT_NE(mic, nullptr);
                    perPopper[p].emplace_back(mic->name().mid(4).toInt(), mic->platformError().toInt());
                }
            };
            while (postersLeft.load() > 0) {
                take();
                std::this_thread::yield();
            }
            take();
        });
    }
    for (int i = 0; i < Posters; ++i) {
        threads.emplace_back([&, i] {
            for (int j = 0; j < PerPoster; ++j) {
                queue.enqueueError(microphone(i, j));
            }
            --postersLeft;
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    while (auto record = queue.popError()) {
        auto const* mic = dynamic_cast<Microphone const*>(record.get());
        perPopper[0].emplace_back(mic->name().mid(4).toInt(), mic->platformError().toInt());
    }

    EXPECT_EQ(emissions.load(), Posters * PerPoster);
    EXPECT_EQ(emittedOnMainThread.load(), 0);

    // Within one popper, records of one poster appear in increasing sequence: the queue is first in, first out.
    std::set<std::pair<int, int>> all;
    for (auto const& records : perPopper) {
        std::map<int, int> last;
        for (auto const& [poster, sequence] : records) {
            auto const found = last.find(poster);
            if (found != last.end()) {
                EXPECT_LT(found->second, sequence) << "poster " << poster;
            }
            last[poster] = sequence;
            EXPECT_TRUE(all.insert({poster, sequence}).second) << "popped twice: " << poster << "/" << sequence;
        }
    }
    EXPECT_EQ(all.size(), std::size_t(Posters * PerPoster));
}

// Two records posted by two threads, one after the other, come out in that order.
TEST_F(ErrorQueue, PostsFromTwoThreadsKeepTheirOrder)
{
    auto& queue = ErrorNotificationQueue::instance();
    std::thread([&] { queue.enqueueError(microphone(1, 0)); }).join();
    std::thread([&] { queue.enqueueError(microphone(2, 0)); }).join();
    auto const first = std::dynamic_pointer_cast<Microphone>(queue.popError());
    auto const second = std::dynamic_pointer_cast<Microphone>(queue.popError());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name(), QStringLiteral("mic 1"));
    EXPECT_EQ(second->name(), QStringLiteral("mic 2"));
}

// Made first on a worker thread (see main), the queue still lives on the application's thread, which outlives
// every worker.
TEST_F(ErrorQueue, LivesOnTheApplicationThread)
{
    EXPECT_EQ(ErrorNotificationQueue::instance().thread(), QCoreApplication::instance()->thread());
}

// A reader on the UI thread gets the signal queued, and pops what a worker posted.
TEST_F(ErrorQueue, ReaderOnTheUIThreadReceivesQueuedSignal)
{
    auto& queue = ErrorNotificationQueue::instance();
    QObject reader;
    int received = 0;
    std::vector<std::shared_ptr<IError>> read;
    bool onUIThread = true;
    QThread* const uiThread = QThread::currentThread();
    connections.push_back(QObject::connect(&queue, &ErrorNotificationQueue::errorEnqueued, &reader, [&] {
        ++received;
        onUIThread = onUIThread && QThread::currentThread() == uiThread;
        while (auto record = queue.popError()) {
            read.push_back(record);
        }
    }));

    std::thread([&] {
        queue.enqueueError(std::make_shared<SQLiteError>());
        queue.enqueueError(microphone(7, 1));
    }).join();
    EXPECT_EQ(received, 0) << "delivery waits for the UI thread's event loop";

    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (received < 2 && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(received, 2);
    EXPECT_TRUE(onUIThread);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->kind(), SQLiteError::Kind);
    EXPECT_EQ(read[1]->kind(), Microphone::Kind);
}

} // namespace

VZ_TEST_MAIN(error_notification_queue_test)
{
    QCoreApplication application(argc, argv);
    // The first use of the queue races between worker threads before anything else touches it, as when the audio
    // thread is the first to post.
    {
        std::vector<ErrorNotificationQueue*> const seen = instancesSeenByRacingThreads(6);
        for (auto* queue : seen) {
            if (queue != seen[0]) {
                std::fprintf(stderr, "instance() made more than one queue\n");
                return 1;
            }
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
