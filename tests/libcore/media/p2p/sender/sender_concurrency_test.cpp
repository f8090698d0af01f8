// The sender stopped and started again while the video and audio threads keep handing it frames and its target is
// busy and the interface changes its rate and size: no call reaches the target after stop() returns, and nothing
// races (run in the ThreadSanitizer tree too).

#include "libcore/media/p2p/sender.h"

#include "libcore/media/image_sample.h"
#include "libcore/media/p2p/i_media_sender.h"
#include "tests/support/test_main.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

using core::media::ImageSample;
using core::media::p2p::Sender;

namespace {

// Counts the calls and notes any that comes while the test says the sender is stopped; reads what it is given.
class WatchingTarget : public core::media::p2p::IMediaSender
{
public:
    void sendVideo(PocketStageVideoFrame const* frame) override
    {
        check();
        sum += frame->pixels[0] + frame->pixels[frame->byteCount - 1];
    }
    void sendAudio(PocketStageAudioFrame const* frame) override
    {
        check();
        sum += unsigned(frame->samples[0] + frame->samples[frame->samplesPerChannel * 2 - 1]);
    }

    std::atomic<bool> stopped{true};
    std::atomic<int> calls{0};
    std::atomic<int> callsWhileStopped{0};
    unsigned sum = 0;

private:
    void check()
    {
        if (stopped)
            ++callsWhileStopped;
        ++calls;
    }
};

} // namespace

TEST(P2pSenderThreads, StoppedWhileSendingCallsNothingAfterwards)
{
    WatchingTarget target;
    Sender sender(&target);
    sender.setMandatoryVideoMaxResolution({64, 36});
    std::atomic<bool> feeding{true};
    std::thread video([&] {
        QImage image(128, 72, QImage::Format_ARGB32);
        image.fill(Qt::darkGreen);
        // No start times: every picture passes the rate test, so the queue is always full.
        while (feeding)
            sender.sendVideoFrame(std::make_shared<ImageSample>(image));
    });
    std::thread audio([&] {
        std::vector<float> block(882 * 2, 0.25f);
        while (feeding)
            sender.sendAudioFrame(block.data(), 882);
    });
    for (int round = 0; round < 20; ++round) {
        int const before = target.calls;
        target.stopped = false;
        ASSERT_TRUE(sender.start());
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The interface's changes of the rules meanwhile.
        for (int step = 0; target.calls - before < 5 && std::chrono::steady_clock::now() < deadline; ++step) {
            sender.setVideoFPSLimit(step % 2 == 0 ? 15 : 0);
            sender.setMandatoryVideoMaxResolution(step % 2 == 0 ? QSize(32, 18) : QSize(64, 36));
            std::this_thread::yield();
        }
        sender.stop();
        target.stopped = true;
        EXPECT_GE(target.calls - before, 5) << "round " << round;
    }
    feeding = false;
    video.join();
    audio.join();
    EXPECT_EQ(target.callsWhileStopped, 0);
}
