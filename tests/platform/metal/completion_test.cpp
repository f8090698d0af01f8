// Command buffers' completion: handlers in commit order across threads, waits bounded by their time-out, failed
// submits, an unhealthy device, and a device let go while its buffers are in flight.

#include "tests/platform/metal/metal_test_helpers.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace metal_test;

namespace {

// A buffer with some work: a clear of the target and a copy out of it.
std::shared_ptr<metal::CommandBuffer> busyBuffer(std::shared_ptr<metal::Device> const& device,
                                                 std::shared_ptr<metal::Image> const& target,
                                                 std::shared_ptr<metal::Buffer> const& staging)
{
    auto commands = device->createCommandBuffer();
    commands->beginRender(target, std::array<float, 4>{0.0f, 1.0f, 0.0f, 1.0f}).end();
    commands->copyImageToBuffer(target, QRect(QPoint(0, 0), target->size()), staging, 0);
    return commands;
}

} // namespace

TEST(MetalCompletion, HandlersRunInCommitOrderAcrossThreads)
{
    auto device = test_support::vulkanDevice();
    std::mutex mutex;
    std::vector<int> committed;
    std::vector<int> handled;
    std::vector<std::thread::id> handlerThreads;
    constexpr int kPerThread = 24;
    auto work = [&](int first) {
        auto target = image(device, {16, 16});
        auto staging = buffer(device, 16 * 16 * 4);
        for (int i = first; i < first + kPerThread; ++i) {
            auto commands = busyBuffer(device, target, staging);
            commands->addCompletedHandler([&, i](metal::CommandBuffer& b) {
                std::lock_guard lock(mutex);
                handled.push_back(b.status() == metal::CommandStatus::Completed ? i : -i);
                handlerThreads.push_back(std::this_thread::get_id());
            });
            // The test's lock gives the commits an order to compare with.
            std::lock_guard lock(mutex);
            commands->commit();
            committed.push_back(i);
        }
    };
    std::thread one(work, 1);
    std::thread two(work, 1000);
    one.join();
    two.join();
    device->waitIdle();
    std::lock_guard lock(mutex);
    EXPECT_EQ(handled, committed);
    ASSERT_EQ(handlerThreads.size(), 2u * kPerThread);
    for (auto const& id : handlerThreads) {
        EXPECT_EQ(id, handlerThreads.front());
    }
    EXPECT_NE(handlerThreads.front(), std::this_thread::get_id());
}

TEST(MetalCompletion, WaitingEndsAtTheTimeOut)
{
    auto device = test_support::vulkanDevice();
    auto target = image(device, {8, 8});
    auto staging = buffer(device, 8 * 8 * 4);
    // The completion thread is held in the first buffer's handler, so the second cannot complete.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto first = device->createCommandBuffer();
    first->addCompletedHandler([released](metal::CommandBuffer&) { released.wait(); });
    first->commit();
    auto second = busyBuffer(device, target, staging);
    second->commit();

    auto const start = std::chrono::steady_clock::now();
    EXPECT_FALSE(second->waitUntilCompleted(100ms));
    auto const waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 100ms);
    EXPECT_LT(waited, 2s);
    EXPECT_NE(second->status(), metal::CommandStatus::Completed);

    release.set_value();
    EXPECT_TRUE(second->waitUntilCompleted(10s));
    EXPECT_EQ(second->status(), metal::CommandStatus::Completed);
    EXPECT_TRUE(first->waitUntilCompleted(0ns)) << "already completed";

    auto never = device->createCommandBuffer();
    auto const before = std::chrono::steady_clock::now();
    EXPECT_FALSE(never->waitUntilCompleted(std::chrono::nanoseconds::max()));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_EQ(never->status(), metal::CommandStatus::NotCommitted);
}

// A failed submit ends its buffer with the result's text at once and still runs its handler, in its place among the
// others; lost devices and exhausted memory leave the device unhealthy, which refuses new objects and fails what is
// committed from then on.
TEST(MetalFailure, FailedSubmitEndsTheBufferWithAnError)
{
    struct Case
    {
        VkResult result;
        bool healthy;
    };
    Case const cases[] = {
        {VK_ERROR_DEVICE_LOST, false},
        {VK_ERROR_OUT_OF_DEVICE_MEMORY, false},
        {VK_ERROR_OUT_OF_HOST_MEMORY, false},
        {VK_ERROR_UNKNOWN, true},
    };
    for (auto const& c : cases) {
        QString const text = metal::resultText(c.result);
        SCOPED_TRACE(text.toStdString());
        auto device = test_support::newVulkanDevice();
        auto target = image(device, {8, 8});
        auto staging = buffer(device, 8 * 8 * 4);
        std::mutex mutex;
        std::vector<std::pair<int, metal::CommandStatus>> handled;
        auto handler = [&](int i) {
            return [&, i](metal::CommandBuffer& b) {
                std::lock_guard lock(mutex);
                handled.emplace_back(i, b.status());
            };
        };
        auto before = busyBuffer(device, target, staging);
        before->addCompletedHandler(handler(1));
        before->commit();
        auto failing = busyBuffer(device, target, staging);
        failing->addCompletedHandler(handler(2));
        device->failNextSubmit(c.result);
        failing->commit();
        EXPECT_EQ(failing->status(), metal::CommandStatus::Error);
        EXPECT_EQ(failing->errorDescription(), text);
        EXPECT_EQ(device->isHealthy(), c.healthy);

        auto after = busyBuffer(device, target, staging);
        after->addCompletedHandler(handler(3));
        after->commit();
        device->waitIdle();
        EXPECT_TRUE(failing->waitUntilCompleted(0ns));
        {
            std::lock_guard lock(mutex);
            ASSERT_EQ(handled.size(), 3u);
            EXPECT_EQ(handled[0], std::make_pair(1, metal::CommandStatus::Completed));
            EXPECT_EQ(handled[1], std::make_pair(2, metal::CommandStatus::Error));
            EXPECT_EQ(handled[2],
                      std::make_pair(3, c.healthy ? metal::CommandStatus::Completed : metal::CommandStatus::Error));
        }
        if (!c.healthy) {
            EXPECT_EQ(after->errorDescription(), text);
            QString why;
            EXPECT_FALSE(metal::Image::create(device, {4, 4}, metal::PixelFormat::BGRA8, 0, &why));
            EXPECT_FALSE(why.isEmpty());
            why.clear();
            EXPECT_FALSE(metal::Buffer::create(device, 16, &why));
            EXPECT_FALSE(why.isEmpty());
            why.clear();
            EXPECT_FALSE(metal::ShaderModule::create(device, shaderBytes("strip.vert"), &why));
            EXPECT_FALSE(why.isEmpty());
            EXPECT_EQ(device->createCommandBuffer()->handle(), VK_NULL_HANDLE) << "records nothing";
        }
    }
}

// Whoever lets the device go last, the test's thread once all is done or the completion thread with the last
// buffer in flight, every handler runs and the device goes without hanging.
TEST(MetalCompletion, DeviceGoesWithItsLastBuffer)
{
    for (bool waitFirst : {true, false}) {
        SCOPED_TRACE(waitFirst ? "let go after the wait" : "let go in flight");
        std::atomic<int> handled{0};
        std::weak_ptr<metal::Device> gone;
        {
            auto device = test_support::newVulkanDevice();
            gone = device;
            auto target = image(device, {64, 64});
            auto staging = buffer(device, 64 * 64 * 4);
            for (int i = 0; i < 6; ++i) {
                auto commands = busyBuffer(device, target, staging);
                commands->addCompletedHandler([&handled](metal::CommandBuffer&) { ++handled; });
                commands->commit();
            }
            if (waitFirst) {
                device->waitIdle();
            }
        }
        auto const deadline = std::chrono::steady_clock::now() + 10s;
        while ((!gone.expired() || handled < 6) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(handled, 6);
        EXPECT_TRUE(gone.expired());
    }
}

// The program may end while buffers are in flight: the device let go with them (the completion thread destroys it
// while the program's statics and the driver's go) or kept by a static. Either way it ends without a crash. The race
// showed in about one run of ten, hence the repeats.
TEST(MetalCompletion, ProgramEndsWhileBuffersAreInFlight)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (bool keep : {false, true}) {
        for (int run = 0; run < 10; ++run) {
            EXPECT_EXIT(
                {
                    static std::shared_ptr<metal::Device> kept;
                    auto device = test_support::newVulkanDevice();
                    auto target = image(device, {64, 64});
                    auto staging = buffer(device, 64 * 64 * 4);
                    for (int i = 0; i < 4; ++i) {
                        busyBuffer(device, target, staging)->commit();
                    }
                    if (keep) {
                        kept = device;
                    }
                    std::exit(0);
                },
                ::testing::ExitedWithCode(0), "")
                << (keep ? "kept" : "let go") << ", run " << run;
        }
    }
}

// Work handed from a thread whose batch is still open to another thread: the other thread's commit runs the batch
// first, so it reads what the batch drew.
TEST(MetalCompletion, AnotherThreadsCommitRunsTheOpenBatchFirst)
{
    auto device = test_support::vulkanDevice();
    auto target = image(device, {8, 8});
    ASSERT_TRUE(target);
    metal::CommandBatch batch(device);
    constexpr int kRounds = 16;
    std::mutex mutex;
    std::condition_variable handed;
    int drawn = 0;
    int read = 0;
    std::vector<int> seen;
    std::thread reader([&] {
        auto staging = buffer(device, 4);
        for (int round = 1; round <= kRounds; ++round) {
            {
                std::unique_lock lock(mutex);
                handed.wait(lock, [&] { return drawn >= round; });
            }
            auto commands = device->createCommandBuffer();
            commands->copyImageToBuffer(target, QRect(0, 0, 1, 1), staging, 0);
            commands->commit();
            commands->waitUntilCompleted(10s);
            std::lock_guard lock(mutex);
            seen.push_back(static_cast<unsigned char const*>(staging->data())[2]);
            read = round;
            handed.notify_all();
        }
    });
    for (int round = 1; round <= kRounds; ++round) {
        // Red of 10 times the round, in a batch nobody on this thread commits.
        batch.record().renderInto(target, std::array<float, 4>{float(round * 10) / 255.0f, 0.0f, 0.0f, 1.0f});
        std::unique_lock lock(mutex);
        drawn = round;
        handed.notify_all();
        handed.wait(lock, [&] { return read >= round; });
    }
    reader.join();
    ASSERT_EQ(seen.size(), std::size_t(kRounds));
    for (int round = 1; round <= kRounds; ++round) {
        EXPECT_EQ(seen[std::size_t(round - 1)], round * 10) << "round " << round;
    }
}
