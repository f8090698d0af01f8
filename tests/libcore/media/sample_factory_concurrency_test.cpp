#include "libcore/media/sample.h"
#include "libcore/media/sample_factory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using core::media::Sample;
using core::media::SampleFactory;

namespace {

// Several producers take buffers from one factory, fill and check them, and hand half of their samples to a
// consumer thread that destroys them there, as the encoder and sender threads do with stream samples.
TEST(SampleFactoryConcurrency, BuffersAreNeverLentTwiceAndSettleOnAFixedSet)
{
    constexpr int kProducers = 4;
    constexpr int kRounds = 3000;
    constexpr std::size_t kWindow = 3;
    constexpr std::size_t kQueueLimit = 8;

    SampleFactory factory;
    std::mutex idsMutex;
    std::set<std::int32_t> ids;
    std::atomic<int> corrupted{0};

    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::deque<std::unique_ptr<Sample>> queue;
    bool producersDone = false;

    auto check = [&](Sample const& sample, std::uint8_t pattern) {
        for (std::uint64_t i = 0; i < sample.length(); ++i) {
            if (sample.data()[i] != pattern) {
                corrupted.fetch_add(1);
                return;
            }
        }
    };

    std::thread consumer([&] {
        std::unique_lock<std::mutex> lock(queueMutex);
        for (;;) {
            queueChanged.wait(lock, [&] { return !queue.empty() || producersDone; });
            if (queue.empty()) {
                return;
            }
            std::unique_ptr<Sample> sample = std::move(queue.front());
            queue.pop_front();
            queueChanged.notify_all();
            lock.unlock();
            check(*sample, std::uint8_t(sample->timestamp.count()));
            sample.reset();
            lock.lock();
        }
    });

    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            std::deque<std::unique_ptr<Sample>> held;
            for (int round = 0; round < kRounds; ++round) {
                std::uint64_t const length = 64 + std::uint64_t((round * 37 + p * 101) % 2048);
                std::unique_ptr<Sample> sample(factory.getFree(length));
                auto const pattern = std::uint8_t(p * 50 + round % 50 + 1);
                std::memset(sample->data(), pattern, length);
                sample->timestamp = std::chrono::milliseconds(pattern);
                {
                    std::lock_guard<std::mutex> lock(idsMutex);
                    ids.insert(sample->bufferId());
                }
                held.push_back(std::move(sample));
                if (held.size() > kWindow) {
                    std::unique_ptr<Sample> oldest = std::move(held.front());
                    held.pop_front();
                    check(*oldest, std::uint8_t(oldest->timestamp.count()));
                    if (round % 2 == 0) {
                        std::unique_lock<std::mutex> lock(queueMutex);
                        queueChanged.wait(lock, [&] { return queue.size() < kQueueLimit; });
                        queue.push_back(std::move(oldest));
                        queueChanged.notify_all();
                    }
                }
            }
            for (auto& sample : held) {
                check(*sample, std::uint8_t(sample->timestamp.count()));
            }
        });
    }
    for (std::thread& producer : producers) {
        producer.join();
    }
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        producersDone = true;
    }
    queueChanged.notify_all();
    consumer.join();

    EXPECT_EQ(corrupted.load(), 0);
    // A buffer is only added while every existing one is lent. At most each producer's window plus the sample it
    // is taking, the queue and the consumer's sample are lent at once, so the set stays that small.
    EXPECT_GE(ids.size(), kWindow + 1);
    EXPECT_LE(ids.size(), kProducers * (kWindow + 1) + kQueueLimit + 1);
    // Every id handed out is one of the factory's consecutive ids.
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), std::int32_t(ids.size()));
}

} // namespace
