// The layer's playback stream on real sound servers: what it plays is recorded from the sink's monitor and its
// frequency measured.

#include "platform/audio/playback.h"
#include "tests/support/eventually.h"
#include "tests/support/pulse_stack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using platform::audio::PlaybackStream;
using test_support::PulseStack;

namespace playback_stream_test {

using Clock = std::chrono::steady_clock;
using test_support::eventually;
constexpr std::size_t kBlockBytes = 3528;
constexpr std::size_t kBlockFrames = 882;

// A 1 kHz tone at half scale, a block at a time, pumped on a thread of the test's own whenever the server asks.
class TonePlayer
{
public:
    TonePlayer()
        : stream([this](char* data, std::size_t space) { return fill(data, space); }, [this] { wake(); },
                 [this](int code) {
                     errors.fetch_add(1);
                     lastError.store(code);
                 })
    {
        pumper = std::thread([this] { run(); });
    }
    ~TonePlayer()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        woken.notify_one();
        pumper.join();
        stream.stop();
    }

    PlaybackStream stream;
    std::atomic<int> errors{0};
    std::atomic<int> lastError{0};
    std::atomic<std::size_t> blocks{0};
    std::atomic<bool> pullOnPumpThread{true};

    // When each block was pulled.
    std::vector<Clock::time_point> pullTimes() const
    {
        std::lock_guard<std::mutex> lock(timesMutex);
        return times;
    }

private:
    std::size_t fill(char* data, std::size_t space)
    {
        if (std::this_thread::get_id() != pumperId.load())
            pullOnPumpThread = false;
        if (space < kBlockBytes)
            return 0;
        std::int16_t samples[kBlockFrames * 2];
        for (std::size_t i = 0; i < kBlockFrames; ++i) {
            double const value =
                0.5 * std::sin(2 * 3.14159265358979323846 * 1000.0 * static_cast<double>(frame++) / 44100.0);
            samples[2 * i] = samples[2 * i + 1] = static_cast<std::int16_t>(value * 32767);
        }
        std::memcpy(data, samples, kBlockBytes);
        {
            std::lock_guard<std::mutex> lock(timesMutex);
            times.push_back(Clock::now());
        }
        blocks.fetch_add(1);
        return kBlockBytes;
    }
    void wake()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            woke = true;
        }
        woken.notify_one();
    }
    void run()
    {
        pumperId = std::this_thread::get_id();
        std::unique_lock<std::mutex> lock(mutex);
        while (!quit) {
            woken.wait_for(lock, std::chrono::milliseconds(50), [this] { return woke || quit; });
            woke = false;
            lock.unlock();
            stream.pump();
            lock.lock();
        }
    }

    std::mutex mutex;
    std::condition_variable woken;
    bool woke = false;
    bool quit = false;
    std::atomic<std::thread::id> pumperId{};
    std::size_t frame = 0;
    mutable std::mutex timesMutex;
    std::vector<Clock::time_point> times;
    std::thread pumper;
};

// The layer finds a server that has just come within its one-second retry.
int startWhenFound(PlaybackStream& stream, std::string const& device)
{
    int code = platform::audio::kPlaybackFailed;
    eventually([&] { return (code = stream.start(device)) != platform::audio::kPlaybackFailed; });
    return code;
}

std::string serverName(PulseStack::Server server)
{
    return server == PulseStack::Server::PipeWire ? "PipeWire" : "PulseAudio";
}

class PulsePlayback : public ::testing::TestWithParam<PulseStack::Server>
{
};

TEST_P(PulsePlayback, PlaysTheToneItIsFedOnTheNamedSinkAndTheDefaultOtherwise)
{
    PulseStack stack(GetParam());
    stack.addSink("vz-test-headphones", "Test Headphones Two");
    {
        // Both recorders on PipeWire (its own client and the pulse one), parecord on PulseAudio.
        std::vector<std::unique_ptr<test_support::SinkRecorder>> recorders;
        recorders.push_back(std::make_unique<test_support::SinkRecorder>(PulseStack::kSpeakers));
        if (GetParam() == PulseStack::Server::PipeWire)
            recorders.push_back(std::make_unique<test_support::SinkRecorder>(
                PulseStack::kSpeakers, test_support::SinkRecorder::Tool::PwRecord));
        for (auto const& recorder : recorders)
            ASSERT_TRUE(recorder->waitStarted()) << recorder->log();
        TonePlayer player;
        ASSERT_EQ(startWhenFound(player.stream, PulseStack::kSpeakersDescription), 0);
        EXPECT_EQ(player.stream.sinkName(), PulseStack::kSpeakers);
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        EXPECT_TRUE(player.pullOnPumpThread) << "the tone was pulled on a thread of the layer";
        EXPECT_GT(player.blocks.load(), 40u) << "about 50 blocks a second";
        EXPECT_EQ(player.errors.load(), 0);
        for (auto const& recorder : recorders) {
            std::vector<std::int16_t> const samples = recorder->stop();
            // The last half second of the recording holds the tone: the recorder ran before the tone began, and a
            // recorder slow to start on a loaded machine still has that half second of the 1.2 s the tone played.
            ASSERT_GT(samples.size(), 2u * 22050u) << recorder->log();
            std::size_t const frames = samples.size() / 2;
            double level = 0;
            double const frequency = test_support::dominantFrequency(samples, frames - 22050, 22050, 0, &level);
            EXPECT_NEAR(frequency, 1000.0, 5.0);
            EXPECT_NEAR(level, 0.5 / std::sqrt(2.0), 0.05);
            double const right = test_support::dominantFrequency(samples, frames - 22050, 22050, 1);
            EXPECT_NEAR(right, 1000.0, 5.0);
        }
    }

    struct Case
    {
        char const* device;
        char const* sink;
    };
    for (Case const& c :
         {Case{"Test Headphones Two", "vz-test-headphones"}, Case{"", PulseStack::kSpeakers},
          Case{"No Such Device", PulseStack::kSpeakers}, Case{"vz-test-headphones", PulseStack::kSpeakers}}) {
        SCOPED_TRACE(c.device);
        TonePlayer player;
        ASSERT_EQ(player.stream.start(c.device), 0);
        EXPECT_EQ(player.stream.sinkName(), c.sink);
        EXPECT_TRUE(eventually([&] {
            std::vector<std::string> const playing = stack.playingSinks();
            return playing.size() == 1 && playing.front() == c.sink;
        }));
    }
    EXPECT_TRUE(eventually([&] { return stack.playingSinks().empty(); })) << "a stopped stream left a sink input";
}

TEST_P(PulsePlayback, ReportsTheServerGoingOnceAndStartsAgainWhenItReturns)
{
    PulseStack stack(GetParam());
    TonePlayer player;
    ASSERT_EQ(startWhenFound(player.stream, ""), 0);
    ASSERT_TRUE(eventually([&] { return player.blocks.load() > 5; }));
    EXPECT_TRUE(player.stream.isPlaying());

    stack.stopServer();
    EXPECT_TRUE(eventually([&] { return player.errors.load() > 0; }, 3000));
    EXPECT_FALSE(player.stream.isPlaying());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(player.errors.load(), 1);
    EXPECT_EQ(player.lastError.load(), platform::audio::kPlaybackFailed);

    auto const asked = Clock::now();
    EXPECT_EQ(player.stream.start(""), platform::audio::kPlaybackFailed);
    EXPECT_LT(Clock::now() - asked, std::chrono::milliseconds(2500));

    stack.startServer();
    ASSERT_EQ(startWhenFound(player.stream, ""), 0);
    std::size_t const before = player.blocks.load();
    EXPECT_TRUE(eventually([&] { return player.blocks.load() > before + 10; }));
    EXPECT_TRUE(player.stream.isPlaying());
    EXPECT_EQ(player.errors.load(), 1);
    player.stream.stop();
    EXPECT_FALSE(player.stream.isPlaying());
}

// The mix is paced by these pulls, and whatever records the mix sees their rhythm. PipeWire asks for data a cycle
// (about 5 ms) at a time: each request is filled whole, so that a block is pulled when the last one is used up. Were
// a request made only once a block had room, each pull would come up to a cycle late and, every fifteen or so, two
// would come at once, and whatever the mix feeds would have to hold a block more to ride that out.
TEST_P(PulsePlayback, PullsABlockAtATimeAsTheServerPlaysIt)
{
    PulseStack stack(GetParam());
    TonePlayer player;
    ASSERT_EQ(startWhenFound(player.stream, ""), 0);
    // The start fills the server's buffer at once; the rhythm after it is what counts.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // A loaded machine can stall the pumping thread often enough to spoil one three-second look; the fault this
    // guards against shows in every look, so a second one is taken before failing.
    for (int look = 1; look <= 2; ++look) {
        SCOPED_TRACE(testing::Message() << "look " << look);
        Clock::time_point const from = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        Clock::time_point const to = Clock::now();
        std::vector<Clock::time_point> times;
        for (Clock::time_point const at : player.pullTimes())
            if (at >= from && at < to)
                times.push_back(at);
        ASSERT_GT(times.size(), 100u);
        double const seconds = std::chrono::duration<double>(times.back() - times.front()).count();
        double const rate = double(times.size() - 1) / seconds;
        std::size_t together = 0;
        for (std::size_t i = 1; i < times.size(); ++i)
            if (times[i] - times[i - 1] < std::chrono::milliseconds(5))
                ++together;
        // A stalled pumping thread may legitimately catch up with two pulls at once now and then.
        bool const steady = std::abs(rate - 50.0) <= 3.0 && together <= times.size() / 40;
        if (steady || look == 2) {
            EXPECT_NEAR(rate, 50.0, 3.0) << "blocks a second";
            EXPECT_LE(together, times.size() / 40) << "pulls that came together, of " << times.size();
            break;
        }
    }
    EXPECT_EQ(player.errors.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, PulsePlayback,
                         ::testing::Values(PulseStack::Server::PipeWire, PulseStack::Server::PulseAudio),
                         [](auto const& info) { return serverName(info.param); });

// A server that stops answering, with the connection made and while it is being made: a start gives up within
// about two seconds either way, and plays once the server answers again.
TEST(PulsePlaybackHungServer, StartGivesUpWithinTwoSeconds)
{
    PulseStack stack(PulseStack::Server::PulseAudio);
    TonePlayer player;
    ASSERT_EQ(startWhenFound(player.stream, ""), 0);
    player.stream.stop();

    stack.pauseServer();
    auto asked = Clock::now();
    EXPECT_EQ(player.stream.start(""), platform::audio::kPlaybackFailed);
    EXPECT_LT(Clock::now() - asked, std::chrono::milliseconds(2500)) << "connected, the stream never answered";
    EXPECT_FALSE(player.stream.isPlaying());
    stack.resumeServer();
    ASSERT_EQ(startWhenFound(player.stream, ""), 0);

    // The server goes, and another that answers nothing takes its place.
    stack.stopServer();
    stack.startServer();
    stack.pauseServer();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    for (int attempt = 0; attempt < 2; ++attempt) {
        asked = Clock::now();
        EXPECT_EQ(player.stream.start(""), platform::audio::kPlaybackFailed);
        EXPECT_LT(Clock::now() - asked, std::chrono::milliseconds(2500)) << "while connecting, attempt " << attempt;
    }
    stack.resumeServer();
    EXPECT_EQ(startWhenFound(player.stream, ""), 0);
    std::size_t const before = player.blocks.load();
    EXPECT_TRUE(eventually([&] { return player.blocks.load() > before + 10; }));
}

// A server without any sink (plain PulseAudio; PipeWire always has its dummy output) has no device to play on.
TEST(PulsePlaybackWithoutSinks, StartSaysNoDevice)
{
    PulseStack stack(PulseStack::Options{PulseStack::Server::PulseAudio, true, false});
    TonePlayer player;
    EXPECT_EQ(startWhenFound(player.stream, ""), platform::audio::kPlaybackNoDevice);
    EXPECT_EQ(player.stream.start("Anything"), platform::audio::kPlaybackNoDevice);
    EXPECT_EQ(player.stream.sinkName(), "");
    EXPECT_EQ(player.errors.load(), 0);
}

} // namespace playback_stream_test
