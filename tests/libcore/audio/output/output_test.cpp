// The playback output on real sound servers: what it plays is recorded from the sink's monitor; which sink it
// plays on is read back with pactl.

#include "libcore/audio/i_stream.h"
#include "libcore/audio/output/output.h"
#include "libcore/settings/audio.h"
#include "libcore/settings/settings.h"
#include "tests/support/eventually.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QObject>
#include <QSharedPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

using core::audio::output::Output;
using test_support::PulseStack;

namespace output_test {

using Clock = std::chrono::steady_clock;
// The test thread's events run while waiting: the signals under test arrive there, queued.
using test_support::eventuallyRunningEvents;
char const* const kHeadphones = "vz-test-headphones";
char const* const kHeadphonesDescription = "Test Headphones Two";

// A 1 kHz tone at half scale; counts its reads and notes the threads they come on. `readDelayMs` makes each read
// take that long, as a heavy mix would.
class ToneStream : public core::audio::IStream
{
public:
    void readAudio(float* buffer, unsigned int frames) override
    {
        inside = true;
        std::thread::id const self = std::this_thread::get_id();
        std::thread::id expected{};
        if (!readerThread.compare_exchange_strong(expected, self) && expected != self)
            otherThreads = true;
        if (frames != 882)
            otherSizes = true;
        for (unsigned int i = 0; i < frames; ++i) {
            float const value = 0.5f * static_cast<float>(std::sin(2 * 3.14159265358979323846 * 1000.0 *
                                                                   static_cast<double>(frame++) / 44100.0));
            buffer[2 * i] = buffer[2 * i + 1] = value;
        }
        if (readDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(readDelayMs));
        reads.fetch_add(1);
        inside = false;
    }

    std::atomic<int> reads{0};
    std::atomic<bool> inside{false};
    std::atomic<bool> otherThreads{false};
    std::atomic<bool> otherSizes{false};
    std::atomic<std::thread::id> readerThread{};
    int readDelayMs = 0;

private:
    std::size_t frame = 0;
};

// Keeps running events for a while, for checks that something does not happen.
void runEventsFor(int ms)
{
    eventuallyRunningEvents([] { return false; }, ms);
}

core::settings::Audio& audioSettings()
{
    return *core::settings::globalSettings()->audio();
}

// The one stream the output plays, once there is exactly one.
PulseStack::SinkInput onlyInput(PulseStack& stack)
{
    std::vector<PulseStack::SinkInput> const inputs = stack.sinkInputs();
    return inputs.size() == 1 ? inputs.front() : PulseStack::SinkInput{};
}

// The sound server moves or makes the stream on its own time, which a loaded machine stretches past seconds; it
// must come, so the wait is long and ends as soon as it is there.
bool playsOn(PulseStack& stack, std::string const& sink)
{
    return eventuallyRunningEvents([&] { return onlyInput(stack).sink == sink; }, 20000);
}

class OutputFixture : public ::testing::Test
{
protected:
    void SetUp() override { audioSettings().setPlaybackDevice(QString()); }
    void TearDown() override { audioSettings().setPlaybackDevice(QString()); }
};

class OutputPlayback : public OutputFixture
{
};

TEST_F(OutputPlayback, PlaysTheStreamOnTheDefaultDeviceBlockByBlockOnOneThreadOfItsOwn)
{
    PulseStack stack;
    auto stream = QSharedPointer<ToneStream>::create();
    test_support::SinkRecorder recorder(PulseStack::kSpeakers);
    ASSERT_TRUE(recorder.waitStarted()) << recorder.log();
    {
        Output output(stream);
        ASSERT_TRUE(eventuallyRunningEvents([&] { return stream->reads.load() > 5; })) << "the output never pulled";
        runEventsFor(1200);
    }
    std::vector<std::int16_t> const samples = recorder.stop();
    EXPECT_FALSE(stream->otherThreads) << "reads came on more than one thread";
    EXPECT_FALSE(stream->otherSizes) << "a read asked for other than 882 frames";
    EXPECT_NE(stream->readerThread.load(), std::this_thread::get_id());
    // About 50 blocks a second, paced by the device (a little more while its buffer first fills).
    EXPECT_GT(stream->reads.load(), 50);
    EXPECT_LT(stream->reads.load(), 120);
    ASSERT_GT(samples.size(), 2u * 44100u) << recorder.log();
    // The recording ends with silence after the output stopped; the tone is in the half second before.
    std::size_t last = samples.size() / 2;
    while (last > 0 && samples[2 * (last - 1)] == 0)
        --last;
    ASSERT_GT(last, 22050u + 4410u);
    double level = 0;
    double const frequency = test_support::dominantFrequency(samples, last - 22050 - 2205, 22050, 0, &level);
    EXPECT_NEAR(frequency, 1000.0, 5.0);
    EXPECT_NEAR(level, 0.5 / std::sqrt(2.0), 0.05);
    EXPECT_NEAR(test_support::dominantFrequency(samples, last - 22050 - 2205, 22050, 1), 1000.0, 5.0);
}

class OutputDeviceChoice : public OutputFixture
{
};

// One output through the changes a user makes: the setting, and the system's default.
TEST_F(OutputDeviceChoice, FollowsTheSettingAndTheDefaultOnlyWhileNoneIsChosen)
{
    PulseStack stack;
    stack.addSink(kHeadphones, kHeadphonesDescription);
    auto stream = QSharedPointer<ToneStream>::create();
    Output output(stream);
    ASSERT_TRUE(playsOn(stack, PulseStack::kSpeakers)) << "no setting: the default device";
    int const first = onlyInput(stack).index;

    // Naming the default device keeps the stream as it is.
    audioSettings().setPlaybackDevice(PulseStack::kSpeakersDescription);
    runEventsFor(600);
    EXPECT_EQ(onlyInput(stack).index, first) << "naming the device in use restarted the output";

    audioSettings().setPlaybackDevice(kHeadphonesDescription);
    ASSERT_TRUE(playsOn(stack, kHeadphones)) << "a chosen device";

    // A chosen device stays chosen when the system default moves.
    stack.setDefaultSink(kHeadphones);
    runEventsFor(300);
    int const chosen = onlyInput(stack).index;
    stack.setDefaultSink(PulseStack::kSpeakers);
    runEventsFor(800);
    EXPECT_EQ(onlyInput(stack).sink, kHeadphones);
    EXPECT_EQ(onlyInput(stack).index, chosen) << "a change of the default restarted a chosen output";

    audioSettings().setPlaybackDevice(QStringLiteral("No Such Device"));
    EXPECT_TRUE(playsOn(stack, PulseStack::kSpeakers)) << "an unknown name: the default device";

    // Back to no choice; the output then follows the default wherever it goes.
    audioSettings().setPlaybackDevice(QString());
    EXPECT_TRUE(playsOn(stack, PulseStack::kSpeakers));
    stack.setDefaultSink(kHeadphones);
    EXPECT_TRUE(playsOn(stack, kHeadphones)) << "the default moved";
    stack.setDefaultSink(PulseStack::kSpeakers);
    EXPECT_TRUE(playsOn(stack, PulseStack::kSpeakers)) << "the default moved back";
    int const reads = stream->reads.load();
    EXPECT_TRUE(eventuallyRunningEvents([&] { return stream->reads.load() > reads + 10; })) << "it still plays";
}

class OutputUnplugged : public OutputFixture, public ::testing::WithParamInterface<PulseStack::Server>
{
};

// The chosen device goes away while it plays: the output goes on on the default device, and back to the chosen one
// when it returns.
TEST_P(OutputUnplugged, AChosenDeviceThatGoesLeavesTheOutputOnTheDefaultUntilItReturns)
{
    PulseStack stack(GetParam());
    int const headphones = stack.addSink(kHeadphones, kHeadphonesDescription);
    auto stream = QSharedPointer<ToneStream>::create();
    ASSERT_TRUE(eventuallyRunningEvents([] {
        std::vector<QString> const devices = core::audio::enumeratePlaybackDevices();
        return std::find(devices.begin(), devices.end(), QString(kHeadphonesDescription)) != devices.end();
    }));
    audioSettings().setPlaybackDevice(kHeadphonesDescription);
    Output output(stream);
    ASSERT_TRUE(playsOn(stack, kHeadphones));

    stack.removeModule(headphones);
    EXPECT_TRUE(playsOn(stack, PulseStack::kSpeakers));
    int const reads = stream->reads.load();
    EXPECT_TRUE(eventuallyRunningEvents([&] { return stream->reads.load() > reads + 20; })) << "it does not play";
    EXPECT_EQ(audioSettings().playbackDevice(), QString(kHeadphonesDescription)) << "the choice stays";

    stack.addSink(kHeadphones, kHeadphonesDescription);
    EXPECT_TRUE(playsOn(stack, kHeadphones)) << "the chosen device came back";
    int const later = stream->reads.load();
    EXPECT_TRUE(eventuallyRunningEvents([&] { return stream->reads.load() > later + 20; })) << "it does not play";
}

INSTANTIATE_TEST_SUITE_P(Servers, OutputUnplugged,
                         ::testing::Values(PulseStack::Server::PipeWire, PulseStack::Server::PulseAudio),
                         [](auto const& info) {
                             return std::string(info.param == PulseStack::Server::PipeWire ? "PipeWire" : "PulseAudio");
                         });

class OutputRecovery : public OutputFixture, public ::testing::WithParamInterface<PulseStack::Server>
{
};

TEST_P(OutputRecovery, ReportsAStoppedServerAndPlaysAgainWhenItReturns)
{
    PulseStack stack(GetParam());
    auto stream = QSharedPointer<ToneStream>::create();
    Output output(stream);
    int stops = 0;
    QObject receiver;
    QObject::connect(&output, &Output::outputUnexpectedStopped, &receiver, [&] { ++stops; });
    ASSERT_TRUE(playsOn(stack, PulseStack::kSpeakers));

    stack.stopServer();
    EXPECT_TRUE(eventuallyRunningEvents([&] { return stops > 0; }, 4000)) << "no outputUnexpectedStopped()";
    runEventsFor(1500);
    EXPECT_EQ(stops, 1) << "failed retries are not further stops";
    int const reads = stream->reads.load();
    runEventsFor(200);
    EXPECT_EQ(stream->reads.load(), reads) << "nothing pulls while there is no server";

    stack.startServer();
    EXPECT_TRUE(playsOn(stack, PulseStack::kSpeakers)) << "playback did not return";
    EXPECT_TRUE(eventuallyRunningEvents([&] { return stream->reads.load() > reads + 20; }));
    EXPECT_EQ(stops, 1);
}

INSTANTIATE_TEST_SUITE_P(Servers, OutputRecovery,
                         ::testing::Values(PulseStack::Server::PipeWire, PulseStack::Server::PulseAudio),
                         [](auto const& info) {
                             return std::string(info.param == PulseStack::Server::PipeWire ? "PipeWire" : "PulseAudio");
                         });

class OutputLifetime : public OutputFixture
{
};

TEST_F(OutputLifetime, DestroyingWhileAReadRunsReturnsOnlyAfterTheThreadHasEnded)
{
    PulseStack stack;
    auto stream = QSharedPointer<ToneStream>::create();
    // Each read takes 15 ms, so the output is most of the time inside one.
    stream->readDelayMs = 15;
    auto output = std::make_unique<Output>(stream);
    ASSERT_TRUE(eventuallyRunningEvents([&] { return stream->reads.load() > 10; }));
    for (int round = 0; round < 3 && !stream->inside; ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    output.reset();
    EXPECT_FALSE(stream->inside) << "the destructor returned while the stream was being read";
    int const reads = stream->reads.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(stream->reads.load(), reads) << "reads went on after the output was gone";
    EXPECT_TRUE(eventuallyRunningEvents([&] { return stack.sinkInputs().empty(); }))
        << "the stream stayed on the server";
}

// An output made while no sound server runs starts playing once one comes, without any report of a stop.
TEST_F(OutputLifetime, StartsWhenTheServerComesAfterIt)
{
    PulseStack stack(PulseStack::Options{PulseStack::Server::PulseAudio, false, true});
    auto stream = QSharedPointer<ToneStream>::create();
    Output output(stream);
    int stops = 0;
    QObject receiver;
    QObject::connect(&output, &Output::outputUnexpectedStopped, &receiver, [&] { ++stops; });
    runEventsFor(1200);
    EXPECT_EQ(stream->reads.load(), 0);
    stack.startServer();
    EXPECT_TRUE(playsOn(stack, PulseStack::kSpeakers));
    EXPECT_TRUE(eventuallyRunningEvents([&] { return stream->reads.load() > 10; }));
    EXPECT_EQ(stops, 0);
}

TEST(PlaybackDevices, NamesAsUsersSeeThemInTheServersOrder)
{
    {
        PulseStack stack(PulseStack::Server::PulseAudio);
        stack.addSink(kHeadphones, kHeadphonesDescription);
        stack.addSink("vz-test-twin", kHeadphonesDescription);
        ASSERT_TRUE(eventuallyRunningEvents([] { return core::audio::enumeratePlaybackDevices().size() == 3; }));
        std::vector<QString> const expected = {PulseStack::kSpeakersDescription, kHeadphonesDescription,
                                               kHeadphonesDescription};
        EXPECT_EQ(core::audio::enumeratePlaybackDevices(), expected) << "in order, the repeat kept";
        EXPECT_EQ(core::audio::defaultPlaybackDevice(), PulseStack::kSpeakersDescription);
        stack.setDefaultSink(kHeadphones);
        EXPECT_TRUE(
            eventuallyRunningEvents([] { return core::audio::defaultPlaybackDevice() == kHeadphonesDescription; }));
    }
    // A server without any sink, and then no server at all.
    PulseStack empty(PulseStack::Options{PulseStack::Server::PulseAudio, true, false});
    EXPECT_TRUE(eventuallyRunningEvents([] { return core::audio::enumeratePlaybackDevices().empty(); }));
    EXPECT_EQ(core::audio::defaultPlaybackDevice(), QString());
    empty.stopServer();
    EXPECT_TRUE(core::audio::enumeratePlaybackDevices().empty());
    EXPECT_EQ(core::audio::defaultPlaybackDevice(), QString());
}

} // namespace output_test
