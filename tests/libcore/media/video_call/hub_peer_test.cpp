// The video-call hub against a real peer: contact B is the webrtcbin peer in Python
// (tests/support/webrtc_call_peer.py) over a veth pair of a private network, the hub on the real web API client,
// messaging socket and messaging core against their stand-ins, and on engines of the test's own whose threads hand
// it program pictures (2560 x 1440 with the frame counter) and program sound (a quiet 440 Hz). B gets the program
// picture within 1280 x 720 with its counter rising and hears the program without its own louder 1 kHz voice; B's
// pictures reach the hub's sink as samples and B's voice is in what the mix reads.

#include "tests/libcore/media/p2p/transport/webrtc_peer_process.h"
#include "tests/libcore/media/video_call/hub_fixture.h"
#include "tests/libcore/media/video_call/session_fixture.h"
#include "tests/support/netns.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

VZ_USE_TEST_MAIN(core_application);

using namespace call_test;
using namespace p2p_media_test;

namespace {

// The engines' threads: a program picture every 33 ms or so and a block of program sound every 20 ms, with what
// the mix read from the hub kept (left channel, 16-bit) for its frequency.
class ProgramPump
{
public:
    ProgramPump(hub_test::VideoCore& video, hub_test::AudioCore& audio)
        : video_(video), audio_(audio), thread_([this] { run(); })
    {}
    ~ProgramPump()
    {
        pumping_ = false;
        thread_.join();
    }
    std::vector<int16_t> heard()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return heard_;
    }

private:
    void run()
    {
        std::vector<uint8_t> picture(std::size_t(Width) * Height * 4);
        std::vector<float> program(AudioBlock * 2);
        std::vector<float> read(AudioBlock * 2);
        unsigned frame = 0;
        long sample = 0;
        auto const start = std::chrono::steady_clock::now();
        auto next = start;
        for (int tick = 0; pumping_; ++tick) {
            if (tick % 5 == 0 || tick % 5 == 3) {
                paintCounter(picture, frame++);
                QImage const small(picture.data(), Width, Height, QImage::Format_RGB32);
                auto composed = std::make_shared<core::media::ImageSample>(
                    small.scaled(Width * 2, Height * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation));
                composed->m_startTime =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
                video_.render(composed);
            }
            for (unsigned i = 0; i < AudioBlock; ++i, ++sample) {
                auto const value = float(0.15 * std::sin(2 * M_PI * 440.0 * double(sample) / Rate));
                program[2 * i] = value;
                program[2 * i + 1] = value;
            }
            audio_.mixBlock(program.data(), AudioBlock, read.data());
            {
                std::lock_guard<std::mutex> lock(mutex_);
                for (unsigned i = 0; i < AudioBlock; ++i)
                    heard_.push_back(int16_t(std::lround(read[2 * i] * 32767.0f)));
                if (heard_.size() > std::size_t(Rate) * 2)
                    heard_.erase(heard_.begin(), heard_.end() - Rate);
            }
            next += std::chrono::milliseconds(20);
            std::this_thread::sleep_until(next);
        }
    }

    hub_test::VideoCore& video_;
    hub_test::AudioCore& audio_;
    std::atomic<bool> pumping_{true};
    std::mutex mutex_;
    std::vector<int16_t> heard_;
    std::thread thread_;
};

class VideoCallHubWithPeer : public SessionFixture
{
};

} // namespace

TEST_F(VideoCallHubWithPeer, CarriesTheProgramToThePeerAndThePeerIntoTheMix)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    ASSERT_TRUE(makeVethPair());
    ASSERT_TRUE(signIn());
    Peer peer("webrtc_call_peer.py", {QFileInfo(messaging_.outbox()).path().toStdString(), kPeer.toStdString()});
    ASSERT_FALSE(peer.next(std::chrono::seconds(20)).isEmpty()) << "the peer did not start";

    hub_test::VideoCore video;
    hub_test::AudioCore audio;
    hub_test::RecordingSink sink;
    auto hub = std::make_unique<video_call::Hub>(client_.get(), &video, &audio, core_.get());
    hub->addSink(&sink);
    ASSERT_TRUE(hub->callUser(kPeer));

    int width = 0;
    int height = 0;
    std::vector<unsigned> counters;
    double frequency = 0;
    int soundReports = 0;
    auto const spinUntil = [&](std::function<bool()> const& done) {
        auto const deadline = std::chrono::steady_clock::now() + Patience;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QCoreApplication::processEvents();
            for (QJsonObject message = peer.next(std::chrono::milliseconds(2)); !message.isEmpty();
                 message = peer.next(std::chrono::milliseconds(0))) {
                if (message.contains("video")) {
                    QJsonObject const picture = message["video"].toObject();
                    width = picture["width"].toInt();
                    height = picture["height"].toInt();
                    counters.push_back(unsigned(picture["counter"].toInt()));
                } else if (message.contains("audio")) {
                    frequency = message["audio"].toObject()["frequency"].toDouble();
                    ++soundReports;
                }
            }
        }
        return true;
    };
    auto const connected = [&] {
        std::lock_guard<std::mutex> lock(sink.mutex);
        return !sink.states.empty() && sink.states.back() == video_call::Connected;
    };
    ASSERT_TRUE(spinUntil(connected)) << "the call did not connect";

    {
        ProgramPump pump(video, audio);
        // The peer reports the frequency of each second it hears: a few reports so that it is of the steady sound.
        // (Reports are counted as they come, not told apart by their value: a steady tone gives the same frequency
        // to the last digit second after second.)
        int const reportsBefore = soundReports;
        bool const peerReceived =
            spinUntil([&] { return countsUp(counters, 10) && soundReports >= reportsBefore + 4; });
        EXPECT_TRUE(peerReceived) << "the peer read " << counters.size() << " counters and sent "
                                  << soundReports - reportsBefore << " reports of its sound";
        bool const received = spinUntil([&] { return sink.sampleCount() > 30 && pump.heard().size() >= Rate; });
        EXPECT_TRUE(received) << "the sink got " << sink.sampleCount() << " pictures";
        EXPECT_NEAR(frequencyOf(pump.heard()), 1000.0, 10.0) << "the peer's voice is not in the mix";
    }
    EXPECT_GT(width, 0);
    EXPECT_LE(width, 1280);
    EXPECT_LE(height, 720);
    EXPECT_NEAR(frequency, 440.0, 10.0) << "the peer heard its own voice";
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        ASSERT_NE(sink.last, nullptr);
        EXPECT_EQ(sink.last->size(), hub->videoFrameSize());
        EXPECT_EQ(sink.last->endTime() - sink.last->startTime(), std::chrono::milliseconds(33));
    }

    hub->disconnect();
    EXPECT_EQ(video.registered(), 0);
    EXPECT_EQ(audio.registered(), 0);
    hub.reset();
}
