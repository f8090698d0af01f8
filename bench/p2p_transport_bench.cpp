// The peer-to-peer transport's sending side against GStreamer's own WebRTC stack, in one run:
//  - ours: the plug-in (libvezmora-p2p.so) through the binding's transport:: functions, offering as the phone
//    link does, sending 1280 x 720 BGRA pictures at 30 a second and 16-bit stereo 44.1 kHz sound in 882-sample
//    blocks every 20 ms to a webrtcbin peer in Python (bench/p2p_peer.py --receive) that decodes them;
//  - the pair: two webrtcbin peers in Python, one sending the same pictures and sound through the same elements
//    and settings as the plug-in (x264 zerolatency/ultrafast, constrained baseline, 2500 kbit/s, Opus), the other
//    the same receiver.
// Each picture's top row of blocks spells its counter. The sender notes the CLOCK_MONOTONIC time at which it hands
// each picture over, the receiver the time it comes out of its decoder (BGRA); both run on this machine, so the
// difference is the picture's latency. The first second of pictures of each side (the first key picture, the
// decoder's start) is left out of the latencies. The sender's processor time (user and system, the whole process:
// getrusage for ours, /proc/<pid>/stat for the Python sender) over its sending, divided by the pictures sent, is
// its cost per picture; the sound is part of that cost on both sides.
// libnice gathers no candidate on loopback, so the program starts itself again in a private network and puts a
// veth pair with one address on each end there (as the plug-in's connection test does). The two sides run one
// after the other.
//
//     vz_p2p_transport_bench [seconds, default 20] [--pair-variable-rate]
//
// --pair-variable-rate has the Python sender announce its pictures at a variable frame rate (framerate=0/1), as
// the plug-in's appsrc does, instead of 30/1.

#include "bench/application_main.h"
#include "bench/p2p_pair.h"
#include "bench/temporary_home.h"
#include "libcore/media/p2p/channel/transport.h"
#include "tests/support/netns.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace transport = core::media::p2p::channel::transport;

namespace {

using namespace bench::p2p;

constexpr int Bits = 16;
constexpr int Block = 40;

// The peer's picture: grey, its counter in the top row of blocks (black 0, white 1, lowest bit leftmost).
void paintCounter(std::vector<uint8_t>& bgra, unsigned counter)
{
    std::fill(bgra.begin(), bgra.end(), uint8_t(128));
    for (int bit = 0; bit < Bits; ++bit) {
        uint8_t const value = (counter >> bit) & 1 ? 255 : 0;
        for (int y = 0; y < Block; ++y)
            for (int x = bit * Block; x < (bit + 1) * Block; ++x)
                for (int c = 0; c < 3; ++c)
                    bgra[(std::size_t(y) * Width + x) * 4 + c] = value;
    }
    for (std::size_t i = 3; i < bgra.size(); i += 4)
        bgra[i] = 255;
}

// What the plug-in reports about our channel, from its threads.
class Handler : public PocketStageChannelHandler
{
public:
    void onICEStateChanged(uint32_t state) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        states.push_back(state);
    }
    void onError(uint32_t error) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        errors.push_back(error);
    }
    void onVideoFrame(PocketStageVideoFrame const*) override {}
    void onAudioFrame(PocketStageAudioFrame const*) override {}
    void onICECandidate(PocketStageICECandidate const* candidate) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        candidates.push_back({candidate->mLineIndex, candidate->candidate});
    }

    std::mutex mutex;
    std::vector<uint32_t> states;
    std::vector<uint32_t> errors;
    std::vector<std::pair<int, std::string>> candidates;
};
// Ours: the plug-in's channel offers, the Python receiver answers.
Side runOurs(double seconds)
{
    Side side;
    Peer receiver({"--receive"});
    Handler handler;
    PocketStageChannelContext context{-1, &handler};
    PocketStageChannelConfig config{PocketStageChannelModePhoneLink, 15, 1, 0, 1, 0};
    if (!transport::needICEServers() || !transport::addChannel(&context, &config))
        throw std::runtime_error("the plug-in made no channel");
    // The channel and the plug-in go also when the run fails, before the handler does.
    struct Channel
    {
        PocketStageChannelContext* context;
        ~Channel()
        {
            transport::removeChannel(context);
            transport::deinitialize();
        }
    } const channel{&context};

    std::size_t forwarded = 0;
    bool described = false;
    bool peerConnected = false;
    bool connected = false;
    auto const deadline = std::chrono::steady_clock::now() + Patience;
    while (!(peerConnected && connected)) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("our channel did not connect");
        std::vector<std::pair<int, std::string>> fresh;
        bool ready;
        {
            std::lock_guard<std::mutex> lock(handler.mutex);
            fresh.assign(handler.candidates.begin() + std::ptrdiff_t(forwarded), handler.candidates.end());
            forwarded = handler.candidates.size();
            connected = std::count(handler.states.begin(), handler.states.end(), 2u) > 0;
            ready = !handler.states.empty();
            if (!handler.errors.empty())
                throw std::runtime_error("the plug-in reported error " + std::to_string(handler.errors.front()));
        }
        if (ready && !described) {
            PocketStageSessionDescription const local = transport::getLocalSDP(&context);
            receiver.send({{"sdp", QJsonObject{{"type", local.type}, {"sdp", local.sdp}}}});
            described = true;
        }
        for (auto const& [index, line] : fresh)
            receiver.send({{"candidate", QJsonObject{{"index", index}, {"candidate", QString::fromStdString(line)}}}});
        QJsonObject const message = receiver.next(50ms);
        if (message.contains("sdp")) {
            QByteArray const type = message["sdp"].toObject()["type"].toString().toUtf8();
            QByteArray const text = message["sdp"].toObject()["sdp"].toString().toUtf8();
            if (transport::setRemoteSDP(&context, {type.constData(), text.constData()}) != 0)
                throw std::runtime_error("the plug-in refused the receiver's answer");
        } else if (message.contains("candidate")) {
            QByteArray const line = message["candidate"].toObject()["candidate"].toString().toUtf8();
            PocketStageICECandidate candidate{"", message["candidate"].toObject()["index"].toInt(), line.constData()};
            transport::setRemoteICECandidate(&context, &candidate);
        } else if (message.contains("ice")) {
            peerConnected = peerConnected || iceConnected(message);
        }
        noteArrival(message, side);
    }

    // Pictures at exact thirtieths of a second and sound every 20 ms, on one thread.
    std::mutex sentMutex;
    std::atomic<bool> sending{true};
    double const cpuBefore = ownCpuMs();
    std::thread pump([&] {
        std::vector<uint8_t> picture(std::size_t(Width) * Height * 4);
        std::vector<int16_t> tone(std::size_t(Rate) * 2);
        for (int i = 0; i < Rate; ++i)
            tone[2 * i] = tone[2 * i + 1] = int16_t(std::lround(12000 * std::sin(2 * M_PI * 1000.0 * i / Rate)));
        std::vector<int16_t> block(AudioBlock * 2);
        long const pictures = std::lround(seconds * Fps);
        long const blocks = std::lround(seconds * Rate / AudioBlock);
        auto const start = std::chrono::steady_clock::now();
        long shown = 0;
        long sounded = 0;
        while (shown < pictures || sounded < blocks) {
            auto const pictureDue = start + std::chrono::nanoseconds(shown * 1000000000LL / Fps);
            auto const blockDue = start + std::chrono::nanoseconds(sounded * AudioBlock * 1000000000LL / Rate);
            bool const isPicture = shown < pictures && (sounded >= blocks || pictureDue <= blockDue);
            std::this_thread::sleep_until(isPicture ? pictureDue : blockDue);
            if (isPicture) {
                paintCounter(picture, unsigned(shown));
                PocketStageVideoFrame const video{picture.data(), int32_t(picture.size()),    Width,
                                                  Height,         PocketStageVideoFormatBGRA, 0};
                {
                    std::lock_guard<std::mutex> lock(sentMutex);
                    side.sentAt[unsigned(shown)] = monotonicNs();
                }
                transport::sendVideo(&context, &video);
                ++shown;
            } else {
                std::size_t const offset = std::size_t(sounded) * AudioBlock % Rate;
                for (unsigned i = 0; i < AudioBlock * 2; ++i)
                    block[i] = tone[(offset * 2 + i) % tone.size()];
                PocketStageAudioFrame const audio{block.data(), AudioBlock, 2, Rate, 0};
                transport::sendAudio(&context, &audio);
                ++sounded;
            }
        }
        side.sent = shown;
        side.cpuMs = ownCpuMs() - cpuBefore;
        sending = false;
    });
    while (sending)
        noteArrival(receiver.next(100ms), side);
    pump.join();
    auto const drained = std::chrono::steady_clock::now() + Drain;
    while (std::chrono::steady_clock::now() < drained)
        noteArrival(receiver.next(100ms), side);
    {
        std::lock_guard<std::mutex> lock(handler.mutex);
        if (!handler.errors.empty())
            std::fprintf(stderr, "the plug-in reported error %u while sending\n", handler.errors.front());
    }
    return side;
}
void report(Side const& ours, Side const& pair, double seconds)
{
    std::vector<double> const oursMs = ours.latenciesMs();
    std::vector<double> const pairMs = pair.latenciesMs();
    auto const row = [](char const* name, Side const& side, std::vector<double> const& latencies) {
        std::printf("%-22s %-6s %7ld %9zu %10.2f %8.1f %8.1f %8.1f\n", name, side.codec.c_str(), side.sent,
                    side.arrivedAt.size(), side.cpuPerPictureMs(), bench::percentile(latencies, 0.5),
                    bench::percentile(latencies, 0.99), bench::percentile(latencies, 1.0));
    };
    std::printf("\n%.0f s of %dx%d BGRA at %d pictures a second and 16-bit stereo %d Hz sound; latency from the "
                "sender's hand-over to the receiver's decoded picture, the first second left out\n\n",
                seconds, Width, Height, Fps, Rate);
    std::printf("%-22s %-6s %7s %9s %10s %8s %8s %8s\n", "sender", "codec", "sent", "decoded", "cpu ms/pic", "p50 ms",
                "p99 ms", "max ms");
    row("ours (plug-in)", ours, oursMs);
    row("Python webrtcbin pair", pair, pairMs);
    double const cpuRatio = pair.cpuPerPictureMs() > 0 ? ours.cpuPerPictureMs() / pair.cpuPerPictureMs() : 0;
    double const p99Difference = bench::percentile(oursMs, 0.99) - bench::percentile(pairMs, 0.99);
    std::printf("\nCPU per picture, ours over the Python sender: %.2fx (target at most 1.3x: %s)\n", cpuRatio,
                cpuRatio > 0 && cpuRatio <= 1.3 ? "met" : "missed");
    std::printf("latency p99, ours minus the pair's: %+.1f ms (target at most +20 ms: %s)\n", p99Difference,
                !oursMs.empty() && !pairMs.empty() && p99Difference <= 20 ? "met" : "missed");
}

int run(int argc, char** argv)
{
    double seconds = 20;
    bool variableRate = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--pair-variable-rate")
            variableRate = true;
        else
            seconds = std::max(1.0, std::atof(argv[i]));
    }
    if (!p2p_media_test::makeVethPair())
        throw std::runtime_error("no veth pair in the private network");
    std::printf("load average at the start: %s\n", loadAverage().c_str());
    std::fflush(stdout);
    Side const ours = runOurs(seconds);
    Side const pair = runPair(seconds, variableRate);
    if (variableRate)
        std::printf("\nthe Python sender's pictures announce a variable frame rate (framerate=0/1), as ours do\n");
    report(ours, pair, seconds);
    std::printf("load average at the end: %s\n", loadAverage().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (!enterPeerNetwork(argc, argv))
        return 1;
    QTemporaryDir home;
    if (!bench::useTemporaryHome(home))
        return 1;
    return bench::runWithApplication(argc, argv, "vz_p2p_transport_bench", run);
}
