// A video call's sending side against GStreamer's own WebRTC stack, in one run:
//  - ours: the video-call hub on the real web API client, messaging socket and messaging core against their
//    stand-ins, calling contact B (the tests' webrtcbin peer, tests/support/webrtc_call_peer.py) over the transport
//    plug-in; engines of the program's own hand the hub what the video and audio threads would: a 1280 x 720
//    program picture at exact thirtieths of a second (its counter in the top row of blocks) and 20 ms of program
//    sound (a 1 kHz tone), so that the hub, its sender and the transport encode and send them;
//  - the Python sender: bench/p2p_peer.py --send, a webrtcbin sending the same pictures and sound with the
//    plug-in's own elements and settings to bench/p2p_peer.py --receive (the pair of vz_p2p_transport_bench).
// B sends its own pictures and voice all along, which the hub takes in: so ours is measured twice, over a window
// with the call up and no program (what receiving costs) and over one of the same length with the program pumped
// in; the difference, over the pictures sent, is the sending side's processor time per picture (the hub's
// renderers on the pumping thread, the sender's thread and the transport's encoding threads, and the painting of
// the counter, which the Python sender does as well). The Python sender's is its whole process over its sending.
// libnice gathers no candidate on loopback, so the program starts itself again in a private network and puts a
// veth pair with one address on each end there.
//
//     vz_call_send_bench [seconds per window, default 20]

#include "bench/p2p_pair.h"
#include "bench/temporary_home.h"
#include "tests/libcore/media/p2p/transport/webrtc_peer_process.h"
#include "tests/libcore/media/video_call/hub_fixture.h"
#include "tests/libcore/media/video_call/session_fixture.h"
#include "tests/support/netns.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace video_call = core::media::video_call;
using bench::p2p::AudioBlock;
using bench::p2p::Fps;
using bench::p2p::Height;
using bench::p2p::Rate;
using bench::p2p::Width;

// The engines' threads in one: a program picture at exact thirtieths of a second and a block of program sound
// every 20 ms, from the start until stopped.
class ProgramPump
{
public:
    ProgramPump(hub_test::VideoCore& video, hub_test::AudioCore& audio)
        : video_(video), audio_(audio), thread_([this] { run(); })
    {}
    ~ProgramPump() { stop(); }
    // The pictures handed to the hub.
    long stop()
    {
        pumping_ = false;
        if (thread_.joinable())
            thread_.join();
        return pictures_;
    }

private:
    void run()
    {
        std::vector<uint8_t> picture(std::size_t(Width) * Height * 4);
        std::vector<float> tone(std::size_t(Rate) * 2);
        for (int i = 0; i < Rate; ++i)
            tone[2 * i] = tone[2 * i + 1] = float(0.37 * std::sin(2 * M_PI * 1000.0 * i / Rate));
        std::vector<float> block(AudioBlock * 2);
        std::vector<float> read(AudioBlock * 2);
        auto const start = std::chrono::steady_clock::now();
        long blocks = 0;
        while (pumping_) {
            auto const pictureDue = start + std::chrono::nanoseconds(pictures_ * 1000000000LL / Fps);
            auto const blockDue = start + std::chrono::nanoseconds(blocks * AudioBlock * 1000000000LL / Rate);
            bool const isPicture = pictureDue <= blockDue;
            std::this_thread::sleep_until(isPicture ? pictureDue : blockDue);
            if (isPicture) {
                p2p_media_test::paintCounter(picture, unsigned(pictures_));
                QImage const frame(picture.data(), Width, Height, QImage::Format_RGB32);
                auto composed = std::make_shared<core::media::ImageSample>(frame.copy());
                composed->m_startTime = std::chrono::duration_cast<std::chrono::milliseconds>(pictureDue - start);
                video_.render(composed);
                ++pictures_;
            } else {
                std::size_t const offset = std::size_t(blocks) * AudioBlock % Rate;
                for (unsigned i = 0; i < AudioBlock * 2; ++i)
                    block[i] = tone[(offset * 2 + i) % tone.size()];
                audio_.mixBlock(block.data(), AudioBlock, read.data());
                ++blocks;
            }
        }
    }

    hub_test::VideoCore& video_;
    hub_test::AudioCore& audio_;
    std::atomic<bool> pumping_{true};
    long pictures_ = 0;
    std::thread thread_;
};

// The call's stand-ins, web API client, messaging socket and core, as the call tests make them.
class Stand : public call_test::SessionFixture
{
public:
    void TestBody() override {}

    struct Figures
    {
        std::string codec;
        long sent = 0;
        std::size_t counted = 0;
        double idleCpuMs = 0;
        double pumpedCpuMs = 0;
    };

    Figures run(double seconds)
    {
        if (!signIn())
            throw std::runtime_error("the web API client did not sign in");
        p2p_media_test::Peer peer("webrtc_call_peer.py", {QFileInfo(messaging_.outbox()).path().toStdString(),
                                                          call_test::kPeer.toStdString()});
        if (peer.next(std::chrono::seconds(20)).isEmpty())
            throw std::runtime_error("contact B did not start");
        hub_test::VideoCore video;
        hub_test::AudioCore audio;
        hub_test::RecordingSink sink;
        auto hub = std::make_unique<video_call::Hub>(client_.get(), &video, &audio, core_.get());
        hub->addSink(&sink);
        if (!hub->callUser(call_test::kPeer))
            throw std::runtime_error("the hub placed no call");

        Figures figures;
        std::set<unsigned> counters;
        bool counting = false;
        auto const readPeer = [&] {
            for (QJsonObject message = peer.next(std::chrono::milliseconds(0)); !message.isEmpty();
                 message = peer.next(std::chrono::milliseconds(0))) {
                if (message.contains("video") && counting)
                    counters.insert(unsigned(message["video"].toObject()["counter"].toInt()));
                else if (message.contains("incoming") && message["incoming"].toObject()["media"] == "video")
                    figures.codec = message["incoming"].toObject()["codec"].toString().toStdString();
            }
        };
        // Runs the event loop, reading B's lines every 10 ms, for the time or until the condition holds.
        auto const runFor = [&](std::chrono::milliseconds time, std::function<bool()> const& done) {
            return bench::p2p::runEventLoop(time, [&] {
                readPeer();
                return done && done();
            });
        };
        bool const connected = runFor(std::chrono::milliseconds(bench::p2p::Patience), [&] {
            std::lock_guard<std::mutex> lock(sink.mutex);
            return !sink.states.empty() && sink.states.back() == video_call::Connected && sink.samples > 30;
        });
        if (!connected)
            throw std::runtime_error("the call did not connect and bring B's pictures");

        auto const window = std::chrono::milliseconds(int64_t(seconds * 1000));
        double before = bench::p2p::ownCpuMs();
        runFor(window, {});
        figures.idleCpuMs = bench::p2p::ownCpuMs() - before;

        counting = true;
        before = bench::p2p::ownCpuMs();
        {
            ProgramPump pump(video, audio);
            runFor(window, {});
            figures.sent = pump.stop();
        }
        figures.pumpedCpuMs = bench::p2p::ownCpuMs() - before;
        runFor(std::chrono::milliseconds(bench::p2p::Drain), {});
        figures.counted = counters.size();
        hub->disconnect();
        return figures;
    }
};

int run(double seconds)
{
    if (!p2p_media_test::makeVethPair()) {
        std::fprintf(stderr, "no veth pair in the private network\n");
        return 1;
    }
    std::printf("load average at the start: %s\n", bench::p2p::loadAverage().c_str());
    Stand::Figures ours;
    {
        Stand stand;
        ours = stand.run(seconds);
    }
    bench::p2p::Side const pair = bench::p2p::runPair(seconds, false);

    double const sendingMs = ours.sent > 0 ? (ours.pumpedCpuMs - ours.idleCpuMs) / double(ours.sent) : 0;
    std::printf("\n%.0f s windows of %dx%d pictures at %d a second and 16-bit stereo %d Hz sound\n\n", seconds, Width,
                Height, Fps, Rate);
    std::printf("| Sender | Codec | Sent | Seen by the receiver | CPU ms per picture |\n|---|---|---|---|---|\n");
    std::printf("| ours: call hub, sender, transport (pumped minus idle call) | %s | %ld | %zu | %.2f |\n",
                ours.codec.c_str(), ours.sent, ours.counted, sendingMs);
    std::printf("| Python webrtcbin sender | %s | %ld | %zu | %.2f |\n", pair.codec.c_str(), pair.sent,
                pair.arrivedAt.size(), pair.cpuPerPictureMs());
    std::printf("\nours with the call up and no program: %.2f ms of processor time per %d ms (receiving B); with the "
                "program: %.2f\n",
                ours.idleCpuMs / (seconds * Fps), 1000 / Fps, ours.pumpedCpuMs / (seconds * Fps));
    double const ratio = pair.cpuPerPictureMs() > 0 ? sendingMs / pair.cpuPerPictureMs() : 0;
    std::printf("CPU per picture, ours over the Python sender: %.2fx (target at most 1.3x: %s)\n", ratio,
                ratio > 0 && ratio <= 1.3 ? "met" : "missed");
    std::printf("load average at the end: %s\n", bench::p2p::loadAverage().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::p2p::runPeerProgram<QCoreApplication>(argc, argv, "vz_call_send_bench", run);
}
