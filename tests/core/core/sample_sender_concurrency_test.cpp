/*
 * Drives one SampleSender from several threads and checks that removal, delivery and order hold
 * up. The stress test sends video and audio while a third thread registers, removes and destroys
 * consumers, which count late or misordered calls themselves. The other two tests use a consumer
 * that blocks inside its video callback, so a fan-out can be held open while another thread tries
 * to unregister or to send audio. Totals are compared after the sending threads are joined.
 */
#include "core/core/sample_sender.h"

#include "libcore/media/i_sample_stealer.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_format.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using core::ISampleStealer;
using core::SampleSender;
using core::media::ImageSample;
using core::media::PixelFormat;
using namespace std::chrono_literals;

// The sequence number travels as the start time in milliseconds, which LockedStealer reads back to
// check the order.
std::shared_ptr<ImageSample> makeFrame(std::int64_t sequence)
{
    QImage image(4, 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::blue);
    auto frame = std::make_shared<ImageSample>(image);
    frame->m_startTime = std::chrono::milliseconds(sequence);
    return frame;
}

// Calls into a consumer after unregisterStealer() returned for it, over every consumer of the process.
std::atomic<int> g_callsAfterRemoval{0};

// A consumer as the real ones are: its state is its own, under its own lock, taken inside the sender's.
class LockedStealer : public ISampleStealer
{
public:
    // Behaviour 1 takes every other video frame, 2 refuses a size change, 3 refuses audio, and 0
    // accepts everything.
    explicit LockedStealer(int behaviour = 0) : m_behaviour(behaviour) {}

    PixelFormat requiredVideoFormat() const override
    {
        check();
        return PixelFormat::ARGB32;
    }
    bool canReceiveNextVideoFrame() const override
    {
        check();
        // The counter moves for behaviour 1 alone, as the first test short-circuits for the
        // others: the first question makes it 1 and is refused, the second makes it 2 and is
        // accepted.
        std::lock_guard<std::mutex> lock(m_mutex);
        // Some consumers throttle: every other frame.
        return m_behaviour != 1 || ++m_asked % 2 == 0;
    }
    bool canChangeVideoFrameSize() const override
    {
        check();
        return m_behaviour != 2;
    }
    void pushVideoFrame(std::shared_ptr<ImageSample> const& frame) override
    {
        check();
        std::lock_guard<std::mutex> lock(m_mutex);
        std::int64_t const sequence = frame->m_startTime.count();
        // Gaps are fine, since a consumer may join late or throttle; a repeated or older number is
        // not. The start value of -1 lets sequence 0 through.
        if (sequence <= m_lastFrame) {
            ++m_outOfOrder;
        }
        m_lastFrame = sequence;
        m_keptFrame = frame; // consumers may keep the frame
        ++m_frames;
    }
    bool canReceiveNextAudioFrame() const override
    {
        check();
        return m_behaviour != 3;
    }
    void pushAudioFrame(float const* samples, std::uint32_t frameCount, std::chrono::milliseconds timestamp) override
    {
        check();
        float sum = 0;
        // Two floats per audio frame, so 882 frames read 1764 floats. The sum is taken before the
        // lock, which guards just the consumer's own fields.
        for (std::uint32_t i = 0; i < frameCount * 2; ++i) {
            sum += samples[i]; // read while the call lasts, as a consumer copying would
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        if (timestamp.count() <= m_lastAudio) {
            ++m_outOfOrder;
        }
        m_lastAudio = timestamp.count();
        m_audioSum += sum;
        ++m_audio;
    }

    // Call it after unregisterStealer() has returned; set earlier, it would count calls that are
    // still allowed.
    void retire() { m_retired.store(true); }
    std::int64_t frames() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    std::int64_t audio() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_audio;
    }
    int outOfOrder() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_outOfOrder;
    }

private:
    void check() const
    {
        if (m_retired.load()) {
            g_callsAfterRemoval.fetch_add(1);
        }
    }

    int const m_behaviour;
    std::atomic<bool> m_retired{false};
    mutable std::mutex m_mutex;
    mutable std::int64_t m_asked = 0;
    std::int64_t m_lastFrame = -1;
    std::int64_t m_lastAudio = -1;
    std::int64_t m_frames = 0;
    std::int64_t m_audio = 0;
    int m_outOfOrder = 0;
    double m_audioSum = 0;
    std::shared_ptr<ImageSample> m_keptFrame;
};

TEST(SampleSenderConcurrency, StressSendingWhileConsumersComeAndGo)
{
    SampleSender sender;
    LockedStealer permanent;
    // Registered before the senders start and removed by nobody, so its totals can be held against
    // everything sent.
    sender.registerStealer(&permanent);

    constexpr int kCycles = 1500;
    std::atomic<bool> registrarDone{false};
    std::atomic<std::int64_t> framesSent{0};
    std::atomic<std::int64_t> buffersSent{0};
    std::atomic<int> resizeRefusals{0};

    std::thread video([&] {
        // Runs until the registrar is done, but at least 200 times, so a quick registrar still
        // leaves a real amount of traffic. The count goes up after the send has returned and
        // matches the deliveries once the thread is joined.
        for (std::int64_t n = 0; !registrarDone.load() || n < 200; ++n) {
            sender.sendVideoFrame(makeFrame(n));
            framesSent.fetch_add(1);
        }
    });
    std::thread audio([&] {
        std::vector<float> buffer(882 * 2, 0.25f);
        for (std::int64_t n = 0; !registrarDone.load() || n < 200; ++n) {
            // Timestamps run 0, 20, 40 and so on, strictly rising as the consumer's order check
            // demands.
            sender.sendAudioFrame(buffer.data(), 882, std::chrono::milliseconds(n * 20));
            buffersSent.fetch_add(1);
        }
    });
    std::thread registrar([&] {
        for (int i = 0; i < kCycles; ++i) {
            // Cycles through the four behaviours, so each gets 375 of the 1500 turns.
            auto stealer = std::make_unique<LockedStealer>(i % 4);
            sender.registerStealer(stealer.get());
            if (!sender.isStealerRegistered(stealer.get())) {
                ADD_FAILURE() << "registered consumer not listed";
            }
            // No other thread changes the registrations, so a refusal here comes from this cycle's
            // consumer, when i % 4 is 2.
            if (!sender.canChangeVideoFrameSize()) {
                resizeRefusals.fetch_add(1);
            }
            if (i % 8 == 0) {
                std::this_thread::yield();
            }
            // The order matters: removal has to return before the consumer is retired, and its
            // results have to be read before it is destroyed.
            sender.unregisterStealer(stealer.get());
            stealer->retire();
            if (stealer->outOfOrder() != 0) {
                ADD_FAILURE() << "consumer " << i << " got frames or audio out of order";
            }
            stealer.reset(); // destroyed right away: the sender must not touch it any more
        }
        registrarDone = true;
    });

    // The registrar is joined first because the two sending loops wait for its flag.
    registrar.join();
    video.join();
    audio.join();

    EXPECT_EQ(g_callsAfterRemoval.load(), 0);
    EXPECT_EQ(sender.registeredStealerCount(), 1);
    EXPECT_EQ(permanent.frames(), framesSent.load()) << "the permanent consumer misses nothing";
    EXPECT_EQ(permanent.audio(), buffersSent.load());
    EXPECT_EQ(permanent.outOfOrder(), 0);
    EXPECT_GT(resizeRefusals.load(), 0) << "the refusing consumers were asked";
}

// Blocks inside a callback until told to go on, to hold a fan-out open.
class GateStealer : public ISampleStealer
{
public:
    PixelFormat requiredVideoFormat() const override { return PixelFormat::ARGB32; }
    bool canReceiveNextVideoFrame() const override { return true; }
    bool canChangeVideoFrameSize() const override { return true; }
    void pushVideoFrame(std::shared_ptr<ImageSample> const&) override
    {
        // Waiting on the condition gives up this mutex, so pushAudioFrame() and release() can get
        // in, while the sender's call stays open on this thread. The ten seconds bound a failing
        // test instead of letting it hang.
        std::unique_lock<std::mutex> lock(mutex);
        insideVideo = true;
        ++videoCalls;
        changed.notify_all();
        // Holds the video fan-out open until released, or until audio arrived when waitForAudio is set.
        changed.wait_for(lock, 10s, [&] { return open || (waitForAudio && audioCalls > 0); });
        // Noted on the way out: it is true if audio arrived before this video call ended.
        audioSeenInsideVideo = audioCalls > 0;
        insideVideo = false;
    }
    bool canReceiveNextAudioFrame() const override { return true; }
    void pushAudioFrame(float const*, std::uint32_t, std::chrono::milliseconds) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++audioCalls;
        changed.notify_all();
    }

    void waitUntilInsideVideo()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, 10s, [&] { return insideVideo; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Stays set, so a later video call would pass straight through instead of blocking.
        open = true;
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool insideVideo = false;
    bool open = false;
    bool waitForAudio = false;
    bool audioSeenInsideVideo = false;
    int videoCalls = 0;
    int audioCalls = 0;
};

TEST(SampleSenderConcurrency, UnregisterWaitsForTheFanOutInProgress)
{
    SampleSender sender;
    GateStealer gate;
    sender.registerStealer(&gate);

    std::thread video([&] { sender.sendVideoFrame(makeFrame(1)); });
    // Without this wait the other thread could unregister before the fan-out began, and nothing
    // would be tested.
    gate.waitUntilInsideVideo();

    std::atomic<bool> unregistered{false};
    std::thread ui([&] {
        sender.unregisterStealer(&gate);
        unregistered = true;
    });
    // While the consumer is being called the writer must wait. (A slow machine can only make this pass, never fail.)
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(unregistered.load()) << "unregisterStealer returned while the consumer was still being called";
    // Lets the callback return, which ends the fan-out and frees the waiting unregisterStealer().
    gate.release();
    video.join();
    ui.join();
    EXPECT_TRUE(unregistered.load());

    sender.sendVideoFrame(makeFrame(2));
    std::lock_guard<std::mutex> lock(gate.mutex);
    EXPECT_EQ(gate.videoCalls, 1) << "no call after removal";
}

TEST(SampleSenderConcurrency, VideoAndAudioFanOutRunSideBySide)
{
    SampleSender sender;
    GateStealer gate;
    // Set before the threads start, so it needs no lock.
    gate.waitForAudio = true;
    sender.registerStealer(&gate);

    std::thread video([&] { sender.sendVideoFrame(makeFrame(1)); });
    gate.waitUntilInsideVideo();
    float samples[2] = {0.5f, -0.5f};
    // Both fan-outs hold the read lock: audio gets through while the video call is still open.
    std::thread audio([&] { sender.sendAudioFrame(samples, 1, 20ms); });
    audio.join();
    video.join();

    std::lock_guard<std::mutex> lock(gate.mutex);
    // Had audio been kept out by the video fan-out, the callback would have run into its time
    // limit and noted false.
    EXPECT_TRUE(gate.audioSeenInsideVideo);
    EXPECT_EQ(gate.audioCalls, 1);
}

} // namespace
