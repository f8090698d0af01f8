// The sender handing its pictures and sound to the real plug-in's channel, and a webrtcbin peer in Python
// (tests/support/webrtc_peer.py) on the far end of a veth pair in a private network reading them: the pictures
// scaled down into 1280 x 720 with their frame counter rising, the 1 kHz tone; then the sender stopped while the
// engine's threads still hand it frames.

#include "libcore/media/p2p/sender.h"

#include "libcore/media/image_sample.h"
#include "libcore/media/p2p/channel/transport.h"
#include "libcore/media/p2p/i_media_sender.h"
#include "tests/libcore/media/p2p/transport/webrtc_peer_process.h"
#include "tests/support/netns.h"
#include "tests/support/test_main.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace transport = core::media::p2p::channel::transport;

using core::media::ImageSample;
using core::media::p2p::Sender;
using namespace p2p_media_test;

namespace {

// What a call hands the sender: a picture larger than the call's maximum, whose counter blocks are as large as
// the peer reads them once the picture is scaled into 1280 x 720.
constexpr int SourceWidth = 1920;
constexpr int SourceHeight = 1080;
constexpr int SourceBlock = Block * SourceWidth / Width;

QImage counterPicture(unsigned counter)
{
    QImage image(SourceWidth, SourceHeight, QImage::Format_ARGB32);
    image.fill(qRgb(128, 128, 128));
    for (int bit = 0; bit < Bits; ++bit) {
        QRgb const value = (counter >> bit) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        for (int y = 0; y < SourceBlock; ++y) {
            auto* const row = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::fill(row + bit * SourceBlock, row + (bit + 1) * SourceBlock, value);
        }
    }
    return image;
}

// The channel as the video-call session is the sender's target.
class ChannelTarget : public core::media::p2p::IMediaSender
{
public:
    explicit ChannelTarget(PocketStageChannelContext& context) : context_(context) {}
    void sendAudio(PocketStageAudioFrame const* frame) override { transport::sendAudio(&context_, frame); }
    void sendVideo(PocketStageVideoFrame const* frame) override { transport::sendVideo(&context_, frame); }

private:
    PocketStageChannelContext& context_;
};

// The video and audio threads of the engine: pictures at 30 and sound blocks at 50 a second, until stopped.
class EngineThreads
{
public:
    explicit EngineThreads(Sender& sender) : sender_(sender)
    {
        video_ = std::thread([this] { pictures(); });
        audio_ = std::thread([this] { sound(); });
    }
    ~EngineThreads() { stop(); }
    EngineThreads(EngineThreads const&) = delete;
    EngineThreads& operator=(EngineThreads const&) = delete;

    void stop()
    {
        running_ = false;
        if (video_.joinable())
            video_.join();
        if (audio_.joinable())
            audio_.join();
    }

private:
    void pictures()
    {
        auto next = std::chrono::steady_clock::now();
        for (unsigned counter = 0; running_; ++counter) {
            auto frame = std::make_shared<ImageSample>(counterPicture(counter));
            frame->m_startTime = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
            sender_.sendVideoFrame(frame);
            next += std::chrono::microseconds(33334);
            std::this_thread::sleep_until(next);
        }
    }
    void sound()
    {
        std::vector<float> block(AudioBlock * 2);
        long sample = 0;
        auto next = std::chrono::steady_clock::now();
        while (running_) {
            for (unsigned i = 0; i < AudioBlock; ++i, ++sample) {
                float const value = 0.4f * float(std::sin(2 * M_PI * 1000.0 * double(sample) / Rate));
                block[2 * i] = value;
                block[2 * i + 1] = value;
            }
            sender_.sendAudioFrame(block.data(), AudioBlock);
            next += std::chrono::milliseconds(20);
            std::this_thread::sleep_until(next);
        }
    }

    Sender& sender_;
    std::atomic<bool> running_{true};
    std::thread video_;
    std::thread audio_;
};

} // namespace

TEST(P2pSenderTransport, APeerReceivesTheScaledPicturesAndTheSound)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    ASSERT_TRUE(makeVethPair());
    Peer peer("webrtc_peer.py", {"--h264"});
    ASSERT_FALSE(peer.next(std::chrono::seconds(20)).isEmpty()) << "the peer did not start";

    Handler handler;
    PocketStageChannelContext context{-1, &handler};
    PocketStageChannelConfig config{PocketStageChannelModeCallOutgoing, 15, 1, 0, 1, 0};
    ASSERT_TRUE(transport::addChannel(&context, &config));
    Signalling const signalling = signalUntilConnected(peer, handler, context, true, [](QJsonObject const&) {});
    ASSERT_TRUE(signalling.described && signalling.answered);
    ASSERT_TRUE(signalling.peerConnected) << "the peer's ICE did not connect";

    ChannelTarget target(context);
    Sender sender(&target);
    sender.setVideoFPSLimit(30);
    sender.setMandatoryVideoMaxResolution({Width, Height});
    ASSERT_TRUE(sender.start());
    EngineThreads engine(sender);

    PeerReception const reception = receptionAtPeer(peer, [](QJsonObject const&) {});
    EXPECT_EQ(reception.width, Width);
    EXPECT_EQ(reception.height, Height);
    EXPECT_TRUE(countsUp(reception.counters, 10)) << "the peer read " << reception.counters.size() << " counters";
    EXPECT_NEAR(reception.frequency, 1000.0, 10.0);

    // Stopped while the engine's threads go on handing it frames; then the channel goes.
    sender.stop();
    EXPECT_FALSE(sender.isRunning());
    engine.stop();
    EXPECT_TRUE(transport::removeChannel(&context));
    {
        std::lock_guard<std::mutex> lock(handler.mutex);
        EXPECT_TRUE(handler.errors.empty()) << "error " << handler.errors.front();
    }
    transport::deinitialize();
}
