// Microphone to virtual microphone: how long a click takes from a capture device, through the audio engine, to what
// a program that records the virtual microphone gets, against pw-loopback from the same device, in one run on a
// private PipeWire session.
//
//     vz_audio_latency_bench [clicks, default 50]
//
// The way of a click: pw-cat plays a file of clicks (3 ms of 2 kHz at 0.9, one every 500 ms) into the null sink
// "vz-bench-feed"; the fake microphone, a pw-loopback node, captures that sink's monitor and is the capture device
// "Vezmora Bench Click Mic". Ours: the engine's Mixer captures it (volume 0.75, effect None) inside a
// core::audio::Core whose playback Output plays on the server's null speakers and so paces the mix; every program
// block goes through the sample sender to the core's Driver, over the loopback link to a running
// platform::audio::VirtualMicrophone, whose PipeWire node "vezmora-virtual-microphone" gives it to its consumers.
// The peer: a second pw-loopback from the same fake microphone to a node of its own.
//
// One pw-record of three channels records the feed sink's monitor (the reference: what entered the microphone),
// the virtual microphone and the peer's node, each linked to its own channel with pw-link: the three are then
// sample-aligned by construction. A click's latency is its onset in a channel less its onset in the reference.
// Prints p50 and p99 of both ways and their difference.

#include "bench/application_main.h"
#include "bench/audio_bench_support.h"
#include "bench/percentile.h"
#include "core/core/sample_sender.h"
#include "libcore/audio/core.h"
#include "libcore/audio/driver/mac/driver.h"
#include "libcore/audio/i_custom_audio_render.h"
#include "libcore/audio/live_source.h"
#include "libcore/audio/microphone/i_microphone.h"
#include "libcore/audio/microphone/i_mixer.h"
#include "libcore/media/i_sample_stealer.h"
#include "libcore/media/pixel_format.h"
#include "libcore/settings/audio.h"
#include "libcore/settings/settings.h"
#include "platform/audio/virtual_microphone.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/stored_values.h"
#include "tests/support/wave_file.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::audio::Clock;

constexpr char const* kFeed = "vz-bench-feed";
constexpr char const* kMicrophone = "vz-bench-click-mic";
constexpr char const* kMicrophoneDescription = "Vezmora Bench Click Mic";
constexpr char const* kPeer = "vz-bench-peer";
constexpr char const* kRecorder = "vz-bench-recorder";
constexpr char const* kVirtualMicrophone = "vezmora-virtual-microphone";
constexpr double kClickPeriod = 0.5;
constexpr double kFirstClick = 0.25;
constexpr unsigned int kRecordRate = 48000;

class Silence : public core::audio::LiveSource
{
public:
    void readAudio(float* live, float* preview, unsigned int frames) override
    {
        std::fill(live, live + 2 * frames, 0.0f);
        std::fill(preview, preview + 2 * frames, 0.0f);
    }
};

// What the virtual device does with the program mix: each block goes to the audio core's link to the virtual
// microphone, on the audio thread.
class ToDriver : public core::ISampleStealer
{
public:
    explicit ToDriver(core::audio::IDriver* driver) : m_driver(driver) {}
    core::media::PixelFormat requiredVideoFormat() const override { return core::media::PixelFormat(0); }
    bool canReceiveNextVideoFrame() const override { return false; }
    bool canChangeVideoFrameSize() const override { return true; }
    void pushVideoFrame(std::shared_ptr<core::media::ImageSample> const&) override {}
    bool canReceiveNextAudioFrame() const override { return true; }
    void pushAudioFrame(float const* samples, std::uint32_t frameCount, std::chrono::milliseconds) override
    {
        m_driver->push(samples, frameCount);
    }

private:
    core::audio::IDriver* const m_driver;
};

// Watches the program mix on the audio thread: counts the blocks the output's pulls make (at 50 a second the engine
// keeps the pace of real time; anything above that piles up downstream) and notes when each click starts in it
// (the steady clock at the pull), to show that every click reached the mix.
class ProgramTap : public core::audio::ICustomAudioRender
{
public:
    ProgramTap() { clicks.reserve(4096); }
    void render(float const* samples, unsigned int frames, long long) override
    {
        double const now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
        for (unsigned int f = 0; f < frames; ++f, ++m_frame) {
            if (std::fabs(samples[2 * f]) < 0.1f)
                continue;
            if ((m_last < 0 || m_frame - m_last > kQuiet) && clicks.size() < clicks.capacity())
                clicks.push_back(now + double(f) / 44100.0);
            m_last = m_frame;
        }
        blocks.fetch_add(1, std::memory_order_release);
    }
    bool isActive() override { return true; }

    std::atomic<long> blocks{0};
    // Written on the audio thread; read once the output has stopped.
    std::vector<double> clicks;

private:
    static constexpr long long kQuiet = 44100 / 6;
    long long m_frame = 0;
    long long m_last = -1;
};

// The frames at which a click starts in one channel: the first sample above the threshold after at least a
// third of the click period of quiet.
std::vector<std::size_t> onsets(test_support::Wave const& wave, unsigned int channel, float threshold)
{
    std::vector<std::size_t> found;
    std::size_t const quiet = std::size_t(kClickPeriod / 3 * wave.rate);
    std::optional<std::size_t> last;
    for (std::size_t frame = 0; frame < wave.frames(); ++frame) {
        if (std::fabs(wave.at(frame, channel)) < threshold)
            continue;
        if (!last || frame - *last > quiet)
            found.push_back(frame);
        last = frame;
    }
    return found;
}

struct Way
{
    std::vector<double> latenciesMs;
    std::size_t onsets = 0;
    double p50 = 0, p99 = 0, least = 0, most = 0;
    // The first and the last click's latency: a way whose latency grows piles sound up somewhere.
    double first = 0, last = 0;
    // The frames of each matched click in the reference and in this channel.
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
};

// For every click of the reference, the first onset of the channel within most of the click period after it.
Way latencies(std::vector<std::size_t> const& reference, std::vector<std::size_t> const& heard, unsigned int rate)
{
    Way way;
    way.onsets = heard.size();
    // Four fifths of the period: a click the channel missed is not taken for the next one arriving early.
    std::size_t const window = std::size_t(kClickPeriod * 0.8 * rate);
    for (std::size_t click : reference) {
        auto const at = std::lower_bound(heard.begin(), heard.end(), click);
        if (at != heard.end() && *at - click < window) {
            way.latenciesMs.push_back(double(*at - click) * 1000.0 / rate);
            way.pairs.emplace_back(click, *at);
        }
    }
    way.p50 = bench::percentile(way.latenciesMs, 0.5);
    way.p99 = bench::percentile(way.latenciesMs, 0.99);
    way.least = bench::percentile(way.latenciesMs, 0);
    way.most = bench::percentile(way.latenciesMs, 1);
    if (!way.latenciesMs.empty()) {
        way.first = way.latenciesMs.front();
        way.last = way.latenciesMs.back();
    }
    return way;
}

struct Session
{
    Way ours, peer;
    std::size_t reference = 0;
    double recordedSeconds = 0;
    unsigned long received = 0, underrun = 0, dropped = 0;
    int driverState = 0;
    // Program blocks per second of wall time while the clicks played.
    double blocksPerSecond = 0;
    // How long pw-cat played the clicks, and its exit code (-1: it had to be stopped).
    double playedSeconds = 0;
    int playerCode = 0;
    // Clicks the program mix held.
    std::size_t engineClicks = 0;
};

// One start of everything: a fresh sound server, fake microphone, virtual microphone, engine, peer and recorder;
// the clicks played through once.
Session measureSession(std::string const& clickFile, double seconds, std::string const& recording,
                       std::string const& logs)
{
    Session session;
    std::vector<double> engineClicks;
    {
        test_support::PulseStack stack;
        if (stack.server() != test_support::PulseStack::Server::PipeWire)
            throw std::runtime_error("the virtual microphone needs PipeWire");
        stack.addSink(kFeed, "Vezmora Bench Feed");
        bench::audio::Process microphone({"pw-loopback", "-C", kFeed,
                                          "--capture-props=stream.capture.sink=true node.name=vz-bench-click-mic-in",
                                          std::string("--playback-props=media.class=Audio/Source node.name=") +
                                              kMicrophone + " node.description=\"" + kMicrophoneDescription + "\""},
                                         logs + "/pw-loopback-microphone.log");
        if (!bench::audio::waitForDevice(kMicrophone, true, logs + "/pactl.log"))
            throw std::runtime_error("the fake microphone did not appear: " + microphone.log());

        platform::audio::VirtualMicrophone::Options options;
        options.description = "Vezmora Virtual Microphone";
        platform::audio::VirtualMicrophone virtualMicrophone(options);
        virtualMicrophone.start();

        test_support::StoredValues(QStringLiteral("audio")).setValue(QStringLiteral("first_launched"), false);
        core::settings::Audio& settings = *core::settings::globalSettings()->audio();
        settings.setSoundMuted(false);
        Silence scene;
        core::SampleSender sender;
        auto* const driver = new core::audio::Driver;
        ToDriver toDriver(driver);
        sender.registerStealer(&toDriver);
        core::audio::Core::Environment environment;
        environment.driver.reset(driver);
        environment.playback = true;
        // Before the core, so that it outlives the output's thread should a step below throw.
        ProgramTap counter;
        auto core = std::make_unique<core::audio::Core>(&scene, &settings, &sender, std::move(environment));
        core->registerRenderer(&counter);
        auto const mixer = core->microphoneMixer();
        QString const name = QString::fromLatin1(kMicrophoneDescription);
        auto const listedBy = Clock::now() + std::chrono::seconds(15);
        while (!mixer->enumerateAvailableMicrophones().contains(name)) {
            if (Clock::now() > listedBy)
                throw std::runtime_error("the capture manager does not list the fake microphone");
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        mixer->add(name);
        if (!mixer->exists(name))
            throw std::runtime_error("the mixer did not take the fake microphone");

        bench::audio::Process peer({"pw-loopback", "-C", kMicrophone, "--capture-props=node.name=vz-bench-peer-in",
                                    std::string("--playback-props=media.class=Audio/Source node.name=") + kPeer +
                                        " node.description=\"Vezmora Bench Peer\""},
                                   logs + "/pw-loopback-peer.log");
        bench::audio::Process recorder({"pw-record", "--target", "0", "--rate", std::to_string(kRecordRate),
                                        "--channels", "3", "--channel-map", "AUX0,AUX1,AUX2", "--format", "s16", "-P",
                                        std::string("{ node.name=") + kRecorder + " }", recording},
                                       logs + "/pw-record.log", SIGINT);

        struct Link
        {
            std::string from;
            char const* channel;
        };
        for (Link const& link : {Link{kFeed, "AUX0"}, Link{kVirtualMicrophone, "AUX1"}, Link{kPeer, "AUX2"}}) {
            // The feed is a sink: its monitor ports are what played into it.
            std::string const from = bench::audio::waitForPort(
                [&] {
                    std::string const port = bench::audio::outputPort(link.from, logs);
                    return link.from == kFeed && port.find("monitor") == std::string::npos ? std::string() : port;
                },
                link.from);
            std::string const to = bench::audio::waitForPort(
                [&] { return bench::audio::inputPort(kRecorder, link.channel, logs); }, std::string(kRecorder));
            std::string output;
            if (bench::audio::run({"pw-link", from, to}, logs + "/pw-link.log", &output, 5000) != 0)
                throw std::runtime_error("pw-link " + from + " " + to + " failed: " + output);
        }

        // The link streams once the virtual microphone has a consumer.
        auto const streamingBy = Clock::now() + std::chrono::seconds(15);
        while (driver->state() != core::audio::Driver::Streaming && Clock::now() < streamingBy) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (driver->state() != core::audio::Driver::Streaming)
            throw std::runtime_error("the link to the virtual microphone does not stream (state " +
                                     std::to_string(int(driver->state())) + ")");
        // A second for every stream to settle before the first click.
        for (auto until = Clock::now() + std::chrono::seconds(1); Clock::now() < until;) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }

        long const blocksBefore = counter.blocks.load();
        auto const playStart = Clock::now();
        bench::audio::Process player({"pw-cat", "--playback", "--target", kFeed, clickFile}, logs + "/pw-cat.log");
        auto const playedBy = Clock::now() + std::chrono::duration<double>(seconds + 15);
        while (player.running() && Clock::now() < playedBy) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        session.playedSeconds = std::chrono::duration<double>(Clock::now() - playStart).count();
        session.playerCode = player.running() ? -1 : player.exitCode();
        for (auto until = Clock::now() + std::chrono::seconds(1); Clock::now() < until;) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        session.blocksPerSecond = double(counter.blocks.load() - blocksBefore) /
                                  std::chrono::duration<double>(Clock::now() - playStart).count();
        recorder.stop();
        session.received = virtualMicrophone.framesReceived();
        session.underrun = virtualMicrophone.underrunFrames();
        session.dropped = driver->droppedBlocks();
        session.driverState = int(driver->state());
        mixer->removeAll();
        core->deleteRenderer(&counter);
        core.reset();
        engineClicks = counter.clicks;
        sender.unregisterStealer(&toDriver);
        virtualMicrophone.stop();
    }

    test_support::Wave const wave = test_support::readWave(recording);
    if (wave.channels != 3)
        throw std::runtime_error("the recording has " + std::to_string(wave.channels) + " channels");
    std::vector<std::size_t> const reference = onsets(wave, 0, 0.1f);
    session.reference = reference.size();
    session.recordedSeconds = double(wave.frames()) / wave.rate;
    session.ours = latencies(reference, onsets(wave, 1, 0.1f), wave.rate);
    session.peer = latencies(reference, onsets(wave, 2, 0.1f), wave.rate);

    session.engineClicks = engineClicks.size();
    return session;
}

int run(int argc, char** argv)
{
    int const clicks = argc > 1 ? std::atoi(argv[1]) : 50;
    int const sessionCount = argc > 2 ? std::atoi(argv[2]) : 3;
    if (clicks < 5 || sessionCount < 1) {
        std::fprintf(stderr, "usage: %s [clicks per session >= 5, default 50] [sessions >= 1, default 3]\n", argv[0]);
        return 2;
    }
    bench::audio::TemporaryHome home("vz-audio-latency-bench");
    std::string const logs = home.path() + "/logs";
    std::filesystem::create_directories(logs);
    std::string const clickFile = home.path() + "/clicks.wav";
    double const seconds = kFirstClick + clicks * kClickPeriod;
    bench::audio::makeClickFile(clickFile, clicks, kFirstClick, kClickPeriod, 44100, logs + "/ffmpeg.log");

    std::vector<Session> sessions;
    Way ours, peer;
    for (int i = 0; i < sessionCount; ++i) {
        sessions.push_back(
            measureSession(clickFile, seconds, home.path() + "/recording-" + std::to_string(i) + ".wav", logs));
        for (double v : sessions.back().ours.latenciesMs)
            ours.latenciesMs.push_back(v);
        for (double v : sessions.back().peer.latenciesMs)
            peer.latenciesMs.push_back(v);
        ours.onsets += sessions.back().ours.onsets;
        peer.onsets += sessions.back().peer.onsets;
    }
    auto summarise = [](Way& way) {
        way.p50 = bench::percentile(way.latenciesMs, 0.5);
        way.p99 = bench::percentile(way.latenciesMs, 0.99);
        way.least = bench::percentile(way.latenciesMs, 0);
        way.most = bench::percentile(way.latenciesMs, 1);
    };
    summarise(ours);
    summarise(peer);

    std::printf("microphone to recorder: %d clicks per session, %d sessions (each a fresh server and engine)\n", clicks,
                sessionCount);
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        Session const& session = sessions[i];
        std::printf("session %zu: %zu clicks in the reference channel, recording %.1f s; program blocks %.2f per "
                    "second; virtual microphone %lu frames received, %lu 48 kHz frames of silence for want of data; "
                    "driver state at the end %d, %lu blocks dropped\n",
                    i + 1, session.reference, session.recordedSeconds, session.blocksPerSecond, session.received,
                    session.underrun, session.driverState, session.dropped);
        std::printf("  clicks in the program mix: %zu; pw-cat played %.1f s (exit code %d)\n", session.engineClicks,
                    session.playedSeconds, session.playerCode);
    }
    std::printf("\n");
    std::printf("%-58s %8s %8s %8s %8s %8s %8s %7s %7s\n", "click latency, ms", "p50", "p99", "least", "most", "first",
                "last", "clicks", "onsets");
    auto row = [](char const* name, Way const& way) {
        // The pooled rows have no first and last click of their own.
        char first[16] = "", last[16] = "";
        if (!way.pairs.empty()) {
            std::snprintf(first, sizeof first, "%.2f", way.first);
            std::snprintf(last, sizeof last, "%.2f", way.last);
        }
        std::printf("%-58s %8.2f %8.2f %8.2f %8.2f %8s %8s %7zu %7zu\n", name, way.p50, way.p99, way.least, way.most,
                    first, last, way.latenciesMs.size(), way.onsets);
    };
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        std::string const name = "session " + std::to_string(i + 1) + ", ours";
        row(name.c_str(), sessions[i].ours);
        row(("session " + std::to_string(i + 1) + ", pw-loopback").c_str(), sessions[i].peer);
    }
    row("all sessions, ours: Mixer > Core > Driver > VirtualMicrophone", ours);
    row("all sessions, pw-loopback from the same microphone", peer);
    std::printf("%-58s %8.2f %8.2f\n", "difference (ours - pw-loopback)", ours.p50 - peer.p50, ours.p99 - peer.p99);
    std::printf("\ngoal: our p99 at most 60 ms above pw-loopback's: %s\n",
                ours.latenciesMs.empty() || peer.latenciesMs.empty() ? "not measured"
                : ours.p99 - peer.p99 <= 60.0                        ? "met"
                                                                     : "not met");
    return ours.latenciesMs.empty() || peer.latenciesMs.empty() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The mixer, the output and the settings store want an application object; its events run while the clicks
    // play.
    return bench::runWithApplication(argc, argv, "vz_audio_latency_bench", run);
}
