#include "camera_extension/device_source.h"

#include "camera_extension/sink_stream.h"
#include "camera_extension/stream_source.h"
#include "tests/camera_extension/extension_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace camera_extension;
using extension_test::bgra;
using extension_test::kStripe;
using extension_test::LogCollector;
using extension_test::PreferencesHome;
using extension_test::RecordingOutput;

namespace {

// A frame of the main program: one colour, rows padded as its shared buffers are.
struct MainProgramFrame
{
    std::vector<std::uint8_t> bytes;
    std::shared_ptr<std::atomic<int>> completions = std::make_shared<std::atomic<int>>(0);

    std::shared_ptr<SinkFrame> make(SinkClient client, std::uint64_t sequence, int width, int height,
                                    std::uint32_t colour, std::int64_t pts)
    {
        std::size_t const bytesPerRow = (std::size_t(width) * 4 + 63) / 64 * 64;
        bytes.assign(bytesPerRow * height, 0xAB);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                std::memcpy(bytes.data() + y * bytesPerRow + x * 4, &colour, 4);
        auto frame = std::make_shared<SinkFrame>();
        frame->client = client;
        frame->sequenceNumber = sequence;
        frame->pixelFormat = kPixelFormatBGRA;
        frame->width = width;
        frame->height = height;
        frame->bytesPerRow = bytesPerRow;
        frame->data = bytes.data();
        frame->presentationTimeNanoseconds = pts;
        frame->completion = [counter = completions] { ++*counter; };
        return frame;
    }
};

bool waitFor(std::function<bool()> const& condition, std::chrono::seconds timeout = std::chrono::seconds(20))
{
    auto const end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

int stripeRow(extension_test::SentFrame const& frame)
{
    for (int y = 0; y < frame.height; ++y)
        if (frame.pixel(0, y) == kStripe && frame.pixel(frame.width - 1, y) == kStripe)
            return y;
    return -1;
}

class DeviceFramePath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = DeviceSource::deviceWithLocalizedName("Vezmora Virtual Webcam Extension");
        device->streamSource().setOutput(&output);
    }
    void TearDown() override { device.reset(); }

    // The frame sent with that presentation time, if any.
    std::unique_ptr<extension_test::SentFrame> sentWithTime(std::int64_t time) const
    {
        for (auto const& frame : output.frames())
            if (frame.presentationTime == time)
                return std::make_unique<extension_test::SentFrame>(frame);
        return nullptr;
    }

    // The main program starts the sink as the link does it: authorised, then started.
    void startSink(SinkClient client)
    {
        ASSERT_TRUE(device->streamSink()->authorizedToStartStreamForClient(client));
        ASSERT_TRUE(device->streamSink()->startStream());
    }

    PreferencesHome home;
    LogCollector log;
    RecordingOutput output;
    std::unique_ptr<DeviceSource> device;
};

} // namespace

// The rate of the median gap between the frames sent from frame `from` on, over `count` more (waited for): the
// period the timer runs at, which a tick drawn late now and then on a loaded machine does not move.
double medianRate(RecordingOutput const& output, std::size_t from, std::size_t count)
{
    if (!output.waitForFrames(from + count + 1))
        return 0;
    auto const frames = output.frames();
    std::vector<double> gaps;
    for (std::size_t i = 1; i <= count; ++i)
        gaps.push_back(double(frames[from + i].presentationTime - frames[from + i - 1].presentationTime) / 1e9);
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    double const gap = gaps[gaps.size() / 2];
    return gap > 0 ? 1 / gap : 0;
}

TEST_F(DeviceFramePath, WaitingPictureAtTheFrameRateWithAMovingStripe)
{
    device->streamSource().startStream();
    ASSERT_TRUE(output.waitForFrames(30));
    // Before the main program tells its rate: its default output rate. The median gap, as a 720p picture drawn
    // late now and then under ThreadSanitizer on a loaded machine pulls a fitted rate down without the timer's
    // period changing.
    EXPECT_NEAR(medianRate(output, 0, 30), 30, 1.5);
    device->streamSource().stopStream();

    auto const frames = output.frames();
    for (std::size_t i = 0; i < 30; ++i) {
        EXPECT_EQ(frames[i].width, 1280);
        EXPECT_EQ(frames[i].height, 720);
        EXPECT_EQ(frames[i].hostTime, frames[i].presentationTime);
        EXPECT_EQ(stripeRow(frames[i]), int(i)) << "frame " << i;
        if (i > 0) {
            EXPECT_GT(frames[i].presentationTime, frames[i - 1].presentationTime);
        }
    }
    EXPECT_NE(frames[0].pixel(640, 360), 0u) << "the picture, not black";
}

TEST_F(DeviceFramePath, ANewFrameRateRetimesTheRunningWaitingPicture)
{
    device->streamSource().startStream();
    ASSERT_TRUE(output.waitForFrames(3));
    // Slower, then faster again, both below the default rate: under ThreadSanitizer on a loaded machine a 720p
    // waiting picture has taken 25 ms a frame to draw, and once over 50 ms, so a rate of 25 measured that and not
    // the retiming.
    ASSERT_TRUE(device->setFrameRate(10));
    std::size_t const changed = output.frameCount() + 1;
    EXPECT_NEAR(medianRate(output, changed, 30), 10, 1.5);
    ASSERT_TRUE(device->setFrameRate(20));
    std::size_t const again = output.frameCount() + 1;
    EXPECT_NEAR(medianRate(output, again, 30), 20, 2.5);
    device->streamSource().stopStream();

    // One stripe, moving on by a row a frame across the changes: no second timer drew beside the first.
    auto const frames = output.frames();
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(stripeRow(frames[i]), stripeRow(frames[i - 1]) + 1) << "frame " << i;
}

TEST_F(DeviceFramePath, TwoStartsNeedTwoStops)
{
    device->streamSource().startStream();
    device->streamSource().startStream();
    ASSERT_TRUE(output.waitForFrames(2));
    device->streamSource().stopStream();
    std::size_t const afterOneStop = output.frameCount();
    EXPECT_TRUE(output.waitForFrames(afterOneStop + 5)) << "the timer keeps running";
    device->streamSource().stopStream();
    std::size_t const afterTwoStops = output.frameCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(output.frameCount(), afterTwoStops) << "no tick after the last stop returned";

    // A third stop finds nothing to stop; a new start starts again.
    device->streamSource().stopStream();
    device->streamSource().startStream();
    EXPECT_TRUE(output.waitForFrames(afterTwoStops + 2));
    device->streamSource().stopStream();
}

TEST_F(DeviceFramePath, SinkFrameOfTheClientsSizeIsForwardedUnchanged)
{
    device->streamSource().startStream();
    ASSERT_TRUE(output.waitForFrames(1));
    SinkClient const main{1, 4242};
    startSink(main);
    std::int64_t const sinkStarted = hostTimeNanoseconds();

    MainProgramFrame frame;
    std::int64_t const pts = sinkStarted + 1;
    device->streamSink()->sampleReceived(frame.make(main, 1, 1280, 720, bgra(1, 2, 3, 0xFF), pts));
    ASSERT_TRUE(waitFor([&] { return sentWithTime(pts) != nullptr; }));
    auto const sent = *sentWithTime(pts);
    EXPECT_EQ(sent.sourcePointer, frame.bytes.data()) << "no copy in the extension";
    EXPECT_EQ(sent.hostTime, pts);
    EXPECT_EQ(sent.pixel(0, 0), bgra(1, 2, 3, 0xFF));
    EXPECT_EQ(sent.pixel(1279, 719), bgra(1, 2, 3, 0xFF));
    EXPECT_TRUE(waitFor([&] { return *frame.completions == 1; })) << "the buffer goes back to the main program";

    // A waiting picture stamped before the start may still arrive; none is made after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (auto const& other : output.frames())
        if (other.presentationTime != pts) {
            EXPECT_LT(other.presentationTime, sinkStarted) << "no waiting picture while the sink is started";
        }

    std::size_t const before = output.frameCount();
    device->streamSink()->stopStream();
    EXPECT_TRUE(output.waitForFrames(before + 2)) << "the waiting picture comes back";
    device->streamSource().stopStream();
}

TEST_F(DeviceFramePath, LargerSinkFramesAreLetterboxedIntoTheClientsSize)
{
    device->streamSource().setActiveFormatIndex(3); // 640 x 480
    device->streamSource().startStream();
    SinkClient const main{1, 4242};
    startSink(main);

    MainProgramFrame frame;
    std::uint32_t const colour = bgra(0x30, 0x60, 0x90, 0xFF);
    device->streamSink()->sampleReceived(frame.make(main, 7, 1280, 720, colour, 555));
    ASSERT_TRUE(waitFor([&] { return sentWithTime(555) != nullptr; }));
    auto const sent = *sentWithTime(555);
    ASSERT_EQ(sent.width, 640);
    ASSERT_EQ(sent.height, 480);
    EXPECT_EQ(sent.presentationTime, 555);
    for (int x : {0, 320, 639}) {
        EXPECT_EQ(sent.pixel(x, 0), 0u);
        EXPECT_EQ(sent.pixel(x, 59), 0u);
        EXPECT_EQ(sent.pixel(x, 60), colour);
        EXPECT_EQ(sent.pixel(x, 419), colour);
        EXPECT_EQ(sent.pixel(x, 420), 0u);
        EXPECT_EQ(sent.pixel(x, 479), 0u);
    }
    EXPECT_TRUE(waitFor([&] { return *frame.completions == 1; }));

    // The next frame of the same client follows through the renewed request.
    MainProgramFrame second;
    device->streamSink()->sampleReceived(second.make(main, 8, 320, 480, colour, 556));
    ASSERT_TRUE(waitFor([&] { return sentWithTime(556) != nullptr; }));
    auto const pillarboxed = *sentWithTime(556);
    EXPECT_EQ(pillarboxed.pixel(159, 240), 0u);
    EXPECT_EQ(pillarboxed.pixel(160, 240), colour);
    EXPECT_EQ(pillarboxed.pixel(479, 240), colour);
    EXPECT_EQ(pillarboxed.pixel(480, 240), 0u);
    device->streamSink()->stopStream();
    device->streamSource().stopStream();
}

TEST_F(DeviceFramePath, SinkOnlyTakesFramesOfThePeerItStartedFor)
{
    SinkClient const main{1, 4242};
    SinkClient const stranger{2, 999};
    MainProgramFrame early;
    // Not started: given back at once.
    device->streamSink()->sampleReceived(early.make(main, 1, 1280, 720, 0xFFFFFFFF, 1));
    EXPECT_EQ(*early.completions, 1);

    // Started without an authorisation: nothing starts.
    ASSERT_TRUE(device->streamSink()->startStream());
    MainProgramFrame unauthorised;
    device->streamSink()->sampleReceived(unauthorised.make(main, 2, 1280, 720, 0xFFFFFFFF, 2));
    EXPECT_EQ(*unauthorised.completions, 1);

    device->streamSource().startStream();
    startSink(main);
    MainProgramFrame foreign;
    device->streamSink()->sampleReceived(foreign.make(stranger, 1, 1280, 720, 0xFFFFFFFF, 3));
    EXPECT_EQ(*foreign.completions, 1);

    MainProgramFrame own;
    device->streamSink()->sampleReceived(own.make(main, 3, 1280, 720, bgra(9, 9, 9, 0xFF), 4));
    ASSERT_TRUE(waitFor([&] { return sentWithTime(4) != nullptr; }));
    EXPECT_EQ(sentWithTime(4)->pixel(5, 5), bgra(9, 9, 9, 0xFF));
    EXPECT_EQ(sentWithTime(3), nullptr) << "a stranger's frame never reaches the clients";
    for (std::int64_t time : {1, 2})
        EXPECT_EQ(sentWithTime(time), nullptr) << "nor one sent before the sink started";
    device->streamSink()->stopStream();
    device->streamSource().stopStream();
}

TEST_F(DeviceFramePath, TheMainProgramTakesTheSinkFromAnotherProgramAndKeepsItAgainstAll)
{
    struct Row
    {
        char const* name;
        bool holderIsMain;
        bool newcomerIsMain;
        bool newcomerGetsIt;
    };
    Row const rows[] = {
        {"the main program comes to another program's sink", false, true, true},
        {"another program comes to the main program's sink", true, false, false},
        {"two other programs: the first keeps it", false, false, false},
        {"two connections of the main program: the first keeps it", true, true, false},
    };
    device->streamSource().startStream();
    std::int64_t time = 100;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        SinkClient const holder{10, 1000, row.holderIsMain, "/holder"};
        SinkClient const newcomer{11, 1001, row.newcomerIsMain, "/newcomer"};
        startSink(holder);
        MainProgramFrame held;
        device->streamSink()->sampleReceived(held.make(holder, 1, 640, 480, bgra(1, 1, 1, 0xFF), ++time));
        ASSERT_TRUE(waitFor([&] { return sentWithTime(time) != nullptr; }));

        SinkClient displaced;
        bool const allowed = device->streamSink()->authorizedToStartStreamForClient(newcomer, &displaced);
        EXPECT_EQ(allowed, row.newcomerGetsIt);
        EXPECT_EQ(displaced.id, row.newcomerGetsIt ? holder.id : 0u);
        if (allowed)
            ASSERT_TRUE(device->streamSink()->startStream());
        SinkClient const owner = allowed ? newcomer : holder;
        SinkClient const other = allowed ? holder : newcomer;
        EXPECT_EQ(device->streamSink()->runningClient().id, owner.id);

        // The one that lost, or never had it: its frames are given back unsent, also when its last request for a
        // frame comes after the change (as a frame of it was still on its way then).
        if (allowed)
            device->streamSink()->consumeSampleBufferFromClient(
                other, [](std::shared_ptr<SinkFrame> const&, std::uint64_t, bool, bool, int) {
                    ADD_FAILURE() << "a request of the client that gave way was answered";
                });
        MainProgramFrame refused;
        std::int64_t const refusedTime = ++time;
        device->streamSink()->sampleReceived(refused.make(other, 2, 640, 480, bgra(2, 2, 2, 0xFF), refusedTime));
        EXPECT_EQ(*refused.completions, 1);
        MainProgramFrame kept;
        device->streamSink()->sampleReceived(kept.make(owner, 2, 640, 480, bgra(3, 3, 3, 0xFF), ++time));
        ASSERT_TRUE(waitFor([&] { return sentWithTime(time) != nullptr; }));
        auto const sent = sentWithTime(time);
        EXPECT_EQ(sent->pixel(sent->width / 2, sent->height / 2), bgra(3, 3, 3, 0xFF));
        EXPECT_EQ(sentWithTime(refusedTime), nullptr);
        device->streamSink()->stopStream();
    }
    device->streamSource().stopStream();
}

TEST_F(DeviceFramePath, SinkFramesWithoutReadersAreGivenBackUnsent)
{
    SinkClient const main{1, 4242};
    startSink(main);
    MainProgramFrame frame;
    device->streamSink()->sampleReceived(frame.make(main, 1, 1280, 720, 0xFFFFFFFF, 1));
    EXPECT_TRUE(waitFor([&] { return *frame.completions == 1; }));
    EXPECT_EQ(output.frameCount(), 0u);

    // A frame that arrives while nothing asks for one waits, and goes back when the sink stops.
    MainProgramFrame held;
    device->streamSink()->sampleReceived(held.make(main, 2, 1280, 720, 0xFFFFFFFF, 2));
    device->streamSink()->stopStream();
    EXPECT_TRUE(waitFor([&] { return *held.completions == 1; }));
}

TEST_F(DeviceFramePath, FramesOfManyThreadsWhileTheSizeChanges)
{
    // The sink, the timer and the format selection run on threads of their own in the program.
    device->streamSource().startStream();
    SinkClient const main{1, 4242};
    std::atomic<bool> stop{false};
    std::thread selector([&] {
        std::uint64_t index = 0;
        while (!stop) {
            device->streamSource().setActiveFormatIndex(index++ % 8);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::thread sinkStarts([&] {
        for (int i = 0; i < 20; ++i) {
            startSink(main);
            MainProgramFrame frame;
            device->streamSink()->sampleReceived(frame.make(main, i, 640, 360, 0xFF102030, i));
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            device->streamSink()->stopStream();
            waitFor([&] { return *frame.completions == 1; });
        }
    });
    sinkStarts.join();
    stop = true;
    selector.join();
    device->streamSource().stopStream();
    for (auto const& frame : output.frames())
        EXPECT_FALSE(frame.bytes.empty());
}
