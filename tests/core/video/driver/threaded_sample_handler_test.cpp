#include "core/video/driver/threaded_sample_handler.h"

#include "tests/core/video/driver/driver_test_frames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

using core::video::driver::ISampleHandler;
using core::video::driver::ThreadedSampleHandler;
using driver_test::makeFrame;
using driver_test::sequenceOf;
using namespace std::chrono_literals;

constexpr auto generous = 20s;

// A driver that can be held inside its processSample, as a slow send would hold it.
class GatedHandler : public ISampleHandler
{
public:
    bool processSample(std::shared_ptr<core::media::ImageSample> const& sample) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_entered;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        m_delivered.push_back(sequenceOf(sample));
        m_changed.notify_all();
        if (sequenceOf(sample) == throwOn)
            throw std::runtime_error("send failed");
        return true;
    }

    void close()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    bool waitEntered(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, generous, [&] { return m_entered >= count; });
    }
    bool waitDelivered(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, generous, [&] { return m_delivered.size() >= count; });
    }
    std::vector<int> delivered()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_delivered;
    }

    int throwOn = -1;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = true;
    int m_entered = 0;
    std::vector<int> m_delivered;
};

TEST(ThreadedSampleHandler, FullQueueRefusesTheNewestWhileTheWaitingOnesAreDeliveredInOrder)
{
    GatedHandler driver;
    ThreadedSampleHandler worker(&driver, 2);
    worker.start();
    driver.close();

    ASSERT_TRUE(worker.processSample(makeFrame(1)));
    ASSERT_TRUE(driver.waitEntered(1));
    // The worker is blocked in the driver with frame 1: two more wait, the third is refused.
    EXPECT_TRUE(worker.processSample(makeFrame(2)));
    EXPECT_TRUE(worker.processSample(makeFrame(3)));
    EXPECT_FALSE(worker.processSample(makeFrame(4)));

    driver.open();
    ASSERT_TRUE(driver.waitDelivered(3));
    // Once the queue has room again, frames are taken.
    EXPECT_TRUE(worker.processSample(makeFrame(5)));
    ASSERT_TRUE(driver.waitDelivered(4));
    worker.stop();
    EXPECT_EQ(driver.delivered(), (std::vector<int>{1, 2, 3, 5}));
}

TEST(ThreadedSampleHandler, StopWhileDrainingDeliversTheQueueAndLaterFramesAreReleasedByTheDestructor)
{
    GatedHandler driver;
    std::weak_ptr<core::media::ImageSample> late;
    {
        ThreadedSampleHandler worker(&driver, 2);
        worker.start();
        driver.close();
        ASSERT_TRUE(worker.processSample(makeFrame(1)));
        ASSERT_TRUE(driver.waitEntered(1));
        ASSERT_TRUE(worker.processSample(makeFrame(2)));
        ASSERT_TRUE(worker.processSample(makeFrame(3)));

        auto stopped = std::async(std::launch::async, [&] { worker.stop(); });
        // stop() waits for the worker, which is still held in the driver.
        EXPECT_EQ(stopped.wait_for(100ms), std::future_status::timeout);
        driver.open();
        ASSERT_EQ(stopped.wait_for(generous), std::future_status::ready);
        EXPECT_EQ(driver.delivered(), (std::vector<int>{1, 2, 3}));

        // Nobody takes it now; only the destructor lets go of it.
        auto frame = makeFrame(4);
        late = frame;
        EXPECT_TRUE(worker.processSample(frame));
        frame.reset();
        EXPECT_FALSE(late.expired());
    }
    EXPECT_TRUE(late.expired());
    EXPECT_EQ(driver.delivered(), (std::vector<int>{1, 2, 3}));
}

TEST(ThreadedSampleHandler, UnboundedQueueTakesEveryFrame)
{
    GatedHandler driver;
    ThreadedSampleHandler worker(&driver, 0);
    worker.start();
    driver.close();
    ASSERT_TRUE(worker.processSample(makeFrame(0)));
    ASSERT_TRUE(driver.waitEntered(1));
    for (int i = 1; i < 50; ++i)
        ASSERT_TRUE(worker.processSample(makeFrame(i)));
    driver.open();
    ASSERT_TRUE(driver.waitDelivered(50));
    auto const delivered = driver.delivered();
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(delivered[i], i);
}

TEST(ThreadedSampleHandler, AFailingDriverDoesNotEndTheWorker)
{
    GatedHandler driver;
    driver.throwOn = 1;
    ThreadedSampleHandler worker(&driver, 2);
    worker.start();
    ASSERT_TRUE(worker.processSample(makeFrame(1)));
    ASSERT_TRUE(driver.waitDelivered(1));
    ASSERT_TRUE(worker.processSample(makeFrame(2)));
    ASSERT_TRUE(driver.waitDelivered(2));
    EXPECT_EQ(driver.delivered(), (std::vector<int>{1, 2}));
}

TEST(ThreadedSampleHandler, StartAndStopAreIdempotentAndANullHandlerIsHarmless)
{
    {
        GatedHandler driver;
        ThreadedSampleHandler worker(&driver, 2);
        worker.stop();
        worker.start();
        worker.start();
        ASSERT_TRUE(worker.processSample(makeFrame(7)));
        ASSERT_TRUE(driver.waitDelivered(1));
        worker.stop();
        worker.stop();
        EXPECT_EQ(driver.delivered(), std::vector<int>{7});
    }
    ThreadedSampleHandler nobody(nullptr, 2);
    nobody.start();
    EXPECT_TRUE(nobody.processSample(makeFrame(1)));
    nobody.stop();
}

} // namespace
