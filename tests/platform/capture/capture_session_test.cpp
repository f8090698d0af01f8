// Capture sessions on the synthetic cameras: frames in the layout and size asked for, at the chosen rate, on the
// one "Camera" thread, with the device's buffers lent out and given back, and the failures a camera has.

#include "capture_test_helpers.h"

#include <linux/videodev2.h>
#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>

using namespace capture_test;
namespace pf = media::pixel_format;

namespace {

// One row of the layout test: the camera format to select (v4l2, width, height), the settings
// given to the output, and the layout and size the frames must then have. Empty settings ask for
// the camera's own layout, and a size of 0 by 0 keeps the camera's size, as the row "BgraNative"
// shows with 640x480.
struct FlowCase
{
    char const* name;
    std::uint32_t v4l2;
    int width;
    int height;
    capture::VideoSettings settings;
    media::FourCC delivered;
    int deliveredWidth;
    int deliveredHeight;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// FlowCase. Failure messages then show the row's name instead of a dump of its bytes.
void PrintTo(FlowCase const& c, std::ostream* out)
{
    *out << c.name;
}

// Adds the parameter through WithParamInterface because the fixture is already a testing::Test;
// deriving from TestWithParam as well would bring in a second Test base.
class CaptureSessionFlow : public SyntheticCameraTest, public ::testing::WithParamInterface<FlowCase>
{
};

} // namespace

// Runs one row from device to delivered frame: select the format, collect six frames, stop, then
// inspect them at rest. Compressed frames are checked by their bytes and uncompressed ones by the
// counter drawn into the picture, which must survive conversion and scaling.
TEST_P(CaptureSessionFlow, DeliversTheAskedLayoutWithTheCounterReadable)
{
    auto const& c = GetParam();
    auto device = deviceWithID(synthetic::defaultDeviceUniqueID);
    ASSERT_TRUE(device);
    auto format = formatOf(*device, c.v4l2, c.width, c.height);
    ASSERT_TRUE(format);

    // Room for eight frames, so that the six waited for are still there to be inspected after the
    // stop.
    FrameSink sink(8);
    RunningSession running;
    ASSERT_TRUE(running.start(synthetic::defaultDeviceUniqueID, *format, sink, c.settings));
    ASSERT_TRUE(sink.waitForFrames(6)) << "frames did not come";
    running.session.stopRunning();
    auto const frames = sink.frames();
    ASSERT_GE(frames.size(), 6u);

    // Empty until the first counter has been read, since the first frame has nothing to be
    // compared with. The comparison is strict but allows gaps: 3, 4, 6 passes, while a repeated or
    // reordered frame fails.
    std::optional<std::uint32_t> previous;
    for (auto const& frame : frames) {
        auto* sample = frame.sample.get();
        auto const& description = sample->formatDescription();
        EXPECT_EQ(description.mediaSubtype, c.delivered);
        EXPECT_EQ(description.width, c.deliveredWidth);
        EXPECT_EQ(description.height, c.deliveredHeight);
        ASSERT_TRUE(sample->presentationTimeStamp().isValid());
        if (media::isCompressedFormat(c.delivered)) {
            // Motion JPEG comes as the device's bytes: one whole picture per frame.
            auto* bytes = sample->blockBuffer();
            ASSERT_TRUE(bytes);
            EXPECT_FALSE(sample->pixelBuffer());
            std::size_t contiguous = 0;
            auto* data = bytes->dataPointer(0, &contiguous);
            ASSERT_TRUE(data);
            // Four bytes are the least that can hold the JPEG start marker FF D8 and the end
            // marker FF D9 checked below. The length is unsigned, so for a shorter buffer the
            // subtraction of 2 could wrap around to a huge index.
            ASSERT_GE(bytes->dataLength(), 4u);
            EXPECT_EQ(data[0], 0xff);
            EXPECT_EQ(data[1], 0xd8);
            EXPECT_EQ(data[bytes->dataLength() - 2], 0xff);
            EXPECT_EQ(data[bytes->dataLength() - 1], 0xd9);
            // A compressed frame has no pixel buffer from which the counter could be read, so the
            // rest of the loop is for uncompressed frames.
            continue;
        }
        auto counter = counterOf(sample);
        ASSERT_TRUE(counter) << "the pattern does not read back";
        if (previous) {
            EXPECT_GT(*counter, *previous);
        }
        previous = counter;
    }
}

// The rows fall into three groups: the camera's own layout passed through, conversion to BGRA with
// or without scaling, and requests that cannot be met as asked and end up as BGRA. The lambda
// turns each row's name into part of the test name, so names must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CaptureSessionFlow,
    ::testing::Values(
        FlowCase{"YuyvNative", V4L2_PIX_FMT_YUYV, 640, 480, {}, pf::YUYV, 640, 480},
        FlowCase{"UyvyNative", V4L2_PIX_FMT_UYVY, 640, 480, {pf::UYVY, 640, 480}, pf::UYVY, 640, 480},
        FlowCase{"Nv12Native", V4L2_PIX_FMT_NV12, 1280, 720, {}, pf::NV12, 1280, 720},
        FlowCase{"BgraNative", V4L2_PIX_FMT_BGR32, 640, 480, {pf::BGRA, 0, 0}, pf::BGRA, 640, 480},
        FlowCase{"MjpegNative", V4L2_PIX_FMT_MJPEG, 640, 480, {}, media::codec_format::JPEGOpenDML, 640, 480},
        FlowCase{"YuyvToBgra", V4L2_PIX_FMT_YUYV, 640, 480, {pf::BGRA, 640, 480}, pf::BGRA, 640, 480},
        FlowCase{"UyvyToBgraScaled", V4L2_PIX_FMT_UYVY, 1280, 720, {pf::BGRA, 640, 360}, pf::BGRA, 640, 360},
        FlowCase{"Nv12ToBgra", V4L2_PIX_FMT_NV12, 640, 480, {pf::BGRA, 0, 0}, pf::BGRA, 640, 480},
        FlowCase{"MjpegToBgraScaled", V4L2_PIX_FMT_MJPEG, 1280, 720, {pf::BGRA, 640, 360}, pf::BGRA, 640, 360},
        FlowCase{"BgraScaled", V4L2_PIX_FMT_BGR32, 640, 480, {pf::BGRA, 320, 240}, pf::BGRA, 320, 240},
        // Another size of the device's own layout cannot be had without converting.
        FlowCase{"YuyvOtherSizeToBgra", V4L2_PIX_FMT_YUYV, 640, 480, {pf::YUYV, 320, 240}, pf::BGRA, 320, 240},
        // Asked for a layout it does not convert to, the output still delivers BGRA.
        FlowCase{"Nv12AsYuyvToBgra", V4L2_PIX_FMT_NV12, 640, 480, {pf::YUYV, 0, 0}, pf::BGRA, 640, 480}),
    [](::testing::TestParamInfo<FlowCase> const& info) { return std::string(info.param.name); });

using CaptureSessionTiming = SyntheticCameraTest;

// For each rate, records the presentation time and arrival of about a second of frames and the
// thread that brought them. Timing is then judged in three ways: the typical gap between frames,
// the length of the whole run, and the distance of the last time stamp from the present.
TEST_F(CaptureSessionTiming, FramesComeAtTheChosenRateOnOneCameraThread)
{
    struct Case
    {
        std::uint32_t v4l2;
        int width;
        int height;
        // Left empty, no duration is set on the device and its default rate applies; fps is then
        // the rate that default must give.
        media::MediaTime duration;
        double fps;
    };
    Case const cases[] = {
        {V4L2_PIX_FMT_YUYV, 640, 480, {}, 30.0},                            // the fastest range by default
        {V4L2_PIX_FMT_YUYV, 640, 480, media::MediaTime::make(1, 10), 10.0}, // the selected duration
        {V4L2_PIX_FMT_NV12, 640, 480, media::MediaTime::make(1, 60), 60.0},
        {V4L2_PIX_FMT_BGR32, 1920, 1080, {}, 30.0}, // a format without rates
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.fps) + " fps, " + std::to_string(c.width));
        auto device = deviceWithID(synthetic::defaultDeviceUniqueID);
        auto format = formatOf(*device, c.v4l2, c.width, c.height);
        ASSERT_TRUE(format);

        // Guards the two sets, which are filled on the capture thread and read on the test's
        // thread.
        std::mutex mutex;
        std::set<std::thread::id> threads;
        std::set<std::string> names;
        FrameSink sink;
        RunningSession running;
        running.onSample = [&](media::SampleBuffer* sample) {
            char name[32] = {};
            // Linux limits a thread name to 16 bytes with its terminator, so the buffer is large
            // enough for any name.
            pthread_getname_np(pthread_self(), name, sizeof name);
            {
                std::lock_guard<std::mutex> lock(mutex);
                threads.insert(std::this_thread::get_id());
                names.insert(name);
            }
            sink.receive(sample);
        };
        ASSERT_TRUE(running.start(synthetic::defaultDeviceUniqueID, *format, sink, {}, c.duration));

        // Slightly more than one second of frames: 32 at 30 fps, which leaves 31 gaps to judge.
        std::size_t const wanted = std::size_t(c.fps) + 2;
        ASSERT_TRUE(sink.waitForFrames(wanted, 20s));
        running.session.stopRunning();

        auto const frames = sink.timings();
        ASSERT_GE(frames.size(), wanted);
        // Presentation times come from the steady clock at capture, one frame duration apart.
        std::vector<double> gaps;
        for (std::size_t i = 1; i < frames.size(); ++i) {
            auto const a = frames[i - 1].presentation;
            auto const b = frames[i].presentation;
            gaps.push_back(double(b.value) / b.timescale - double(a.value) / a.timescale);
        }
        std::sort(gaps.begin(), gaps.end());
        // The median is not moved by a few late frames, as a mean would be. The tolerance is a
        // quarter of the period: at 30 fps a gap of 33.3 ms may be off by 8.3 ms.
        double const median = gaps[gaps.size() / 2];
        EXPECT_NEAR(median, 1.0 / c.fps, 0.25 / c.fps);
        // Over the whole run, never faster than asked (a loaded machine may make it slower).
        double const span = std::chrono::duration<double>(frames.back().arrival - frames.front().arrival).count();
        // n frames span n - 1 periods. For 32 frames at 30 fps that is 31/30 s, about 1.03 s, and
        // with the factor 0.8 the run must last at least 0.83 s. There is no upper bound.
        EXPECT_GE(span, (double(frames.size() - 1) / c.fps) * 0.8);

        auto const last = frames.back().presentation;
        double const now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        // Value divided by timescale gives seconds on the steady clock. Five seconds leave room
        // for a slow machine, yet a time stamp counted from the start of the stream or from
        // another clock's epoch would normally be much further off.
        EXPECT_NEAR(double(last.value) / last.timescale, now, 5.0);

        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(threads.size(), 1u);
        EXPECT_EQ(names, (std::set<std::string>{"Camera"}));
    }
}

// Runs the same slow receiver twice, with late frames kept and with late frames skipped, and tells
// the two apart by how far the picture counter moves between deliveries.
TEST_F(CaptureSessionTiming, LateFramesAreSkippedOnlyWhenAsked)
{
    for (bool discard : {false, true}) {
        SCOPED_TRACE(discard ? "discarding" : "keeping");
        auto device = deviceWithID(synthetic::defaultDeviceUniqueID);
        auto format = formatOf(*device, V4L2_PIX_FMT_YUYV, 640, 480);
        ASSERT_TRUE(format);
        std::mutex mutex;
        std::vector<std::uint32_t> counters;
        FrameSink sink;
        RunningSession running;
        running.onSample = [&](media::SampleBuffer* sample) {
            // Read before the sleep, and stored under the lock because the test's thread looks at
            // the list later.
            auto counter = counterOf(sample);
            {
                std::lock_guard<std::mutex> lock(mutex);
                counters.push_back(counter.value_or(0));
            }
            sink.receive(sample);
            // Slower than the camera: 80 ms a frame against 33 ms.
            std::this_thread::sleep_for(80ms);
        };
        // The last argument chooses whether late frames are discarded. The empty duration leaves
        // the camera at its default rate, 30 fps for this format.
        ASSERT_TRUE(running.start(synthetic::defaultDeviceUniqueID, *format, sink, {}, {}, discard));
        ASSERT_TRUE(sink.waitForFrames(6, 20s));
        running.session.stopRunning();

        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_GE(counters.size(), 6u);
        // Looks at the first six deliveries only. The receiver falls further behind with every
        // frame, and once the camera has no free buffer left it drops frames by itself, which
        // would look like skipping even in the keeping case.
        for (std::size_t i = 1; i < 6; ++i) {
            // In 80 ms the camera produces about 2.4 frames, so with skipping the counter must
            // advance by 2 or more each time. Without it every frame is delivered in turn and the
            // step is exactly 1.
            auto const step = counters[i] - counters[i - 1];
            if (discard) {
                EXPECT_GE(step, 2u) << "a late frame was delivered";
            } else {
                EXPECT_EQ(step, 1u) << "a frame was skipped";
            }
        }
    }
}

// A camera whose frames take longer to draw than its frame period (a loaded machine; here 4K at 10000 fps):
// skipping late frames must still hand frames over, the newest that had arrived when the stream was waited on.
TEST_F(CaptureSessionTiming, SkippingLateFramesStillDeliversWhenDrawingIsSlowerThanTheRate)
{
    // One YUYV picture of this size is 3840 x 2160 x 2 bytes, about 16.6 MB, while 10000 fps
    // leaves 0.1 ms to draw it. Every frame is thus late by the time it is ready, and a rule that
    // dropped each late frame would deliver none.
    ASSERT_TRUE(
        synthetic::addDevice("Fast", "fast", {synthetic::makeFormat(V4L2_PIX_FMT_YUYV, 3840, 2160, {{10000, 10000}})}));
    auto device = deviceWithID("fast");
    ASSERT_TRUE(device);
    FrameSink sink;
    RunningSession running;
    ASSERT_TRUE(running.start("fast", device->formats().front(), sink, {}, {}, true));
    // Asks for progress only and says nothing about the rate. As an EXPECT it lets the session be
    // stopped even when no frames came.
    EXPECT_TRUE(sink.waitForFrames(5, 20s))
        << "produced " << synthetic::framesProduced("fast") << ", received " << sink.count();
    running.session.stopRunning();
}

using CaptureSessionBuffers = SyntheticCameraTest;

// Keeps one frame while the camera goes on filling its other buffers, and compares its pixels with
// a copy made at the start. This is the guarantee consumers rely on when they use a frame after
// the callback has returned.
TEST_F(CaptureSessionBuffers, HeldFrameKeepsItsBufferUntilReleased)
{
    auto device = deviceWithID(synthetic::defaultDeviceUniqueID);
    auto format = formatOf(*device, V4L2_PIX_FMT_YUYV, 640, 480);
    ASSERT_TRUE(format);
    FrameSink sink(1);
    // Keeps the first frame in the sink instead of replacing it with newer ones; those that follow
    // are still counted, which the second wait below needs.
    sink.setDropOldest(false);
    RunningSession running;
    ASSERT_TRUE(running.start(synthetic::defaultDeviceUniqueID, *format, sink, {}, media::MediaTime::make(1, 60)));
    ASSERT_TRUE(sink.waitForFrames(1));
    // A reference of the test's own, so the buffer stays lent out whatever the sink does with its
    // copy.
    auto held = sink.frames().front().sample;
    auto* pixels = held->pixelBuffer();
    ASSERT_TRUE(pixels);
    ASSERT_TRUE(pixels->lockBaseAddress(media::PixelBuffer::LockMode::ReadOnly));
    // The reference copy is made under the read lock, before the ring has had time to come round
    // again.
    std::vector<std::uint8_t> copy(pixels->baseAddress(), pixels->baseAddress() + pixels->dataSize());
    pixels->unlockBaseAddress(media::PixelBuffer::LockMode::ReadOnly);
    auto const counter = counterOf(held.get());
    ASSERT_TRUE(counter);

    // Far more frames than the ring has buffers pass while it is held: its buffer is not among those refilled.
    ASSERT_TRUE(sink.waitForFrames(std::size_t(capture::captureBufferCount) * 2 + 2, 20s));
    ASSERT_TRUE(pixels->lockBaseAddress(media::PixelBuffer::LockMode::ReadOnly));
    // Compares every byte, so a refill is noticed even where it would leave the counter's part of
    // the picture alone. The second lock is taken because the base address is to be used only
    // while locked.
    EXPECT_EQ(0, std::memcmp(copy.data(), pixels->baseAddress(), copy.size()));
    pixels->unlockBaseAddress(media::PixelBuffer::LockMode::ReadOnly);
    // Had the buffer been refilled, it would now carry the counter of a later frame.
    EXPECT_EQ(counterOf(held.get()), counter);
    running.session.stopRunning();
    // A frame held past the end of its stream stays readable.
    EXPECT_EQ(counterOf(held.get()), counter);
}

// Uses up every buffer by holding on to the frames. In the first pass the frames are the device's
// own buffers; in the second they are converted copies, so a different store runs out. In both
// cases delivery must pause without blocking the session, and continue after the release.
TEST_F(CaptureSessionBuffers, AllBuffersHeldDropsFramesWithoutBlocking)
{
    for (bool convert : {false, true}) {
        SCOPED_TRACE(convert ? "converted" : "device buffers");
        synthetic::reset();
        auto device = deviceWithID(synthetic::defaultDeviceUniqueID);
        auto format = formatOf(*device, V4L2_PIX_FMT_NV12, 640, 480);
        ASSERT_TRUE(format);
        std::size_t const ring = std::size_t(capture::captureBufferCount);
        // Has room for exactly as many frames as the ring has buffers, and with dropping off it
        // gives none back by itself. Frame number ring therefore takes the last free buffer.
        FrameSink sink(ring);
        sink.setDropOldest(false);
        RunningSession running;
        capture::VideoSettings settings;
        if (convert) {
            settings = {pf::BGRA, 320, 240};
        }
        ASSERT_TRUE(
            running.start(synthetic::defaultDeviceUniqueID, *format, sink, settings, media::MediaTime::make(1, 60)));
        ASSERT_TRUE(sink.waitForFrames(ring));
        // Every buffer is held: nothing more arrives, the device counts what it could not fill.
        auto const droppedBefore = synthetic::framesDropped(synthetic::defaultDeviceUniqueID);
        // At 60 fps this is time for 24 more frames, and the counts below must show that not one
        // of them was delivered.
        std::this_thread::sleep_for(400ms);
        if (!convert) {
            EXPECT_EQ(sink.count(), ring);
            EXPECT_GT(synthetic::framesDropped(synthetic::defaultDeviceUniqueID), droppedBefore);
        } else {
            // The device's buffers go back after conversion; the converted pool is what runs out.
            EXPECT_EQ(sink.count(), ring);
        }
        // Letting go re-queues them, and frames flow again.
        sink.clearFrames();
        ASSERT_TRUE(sink.waitForFrames(ring + 5));
        // The sink has been taking frames again since it was emptied, so the stop is timed while
        // buffers are still lent out.
        auto const start = std::chrono::steady_clock::now();
        running.session.stopRunning();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "stopping waited on held buffers";
    }
}

using CaptureSessionFailures = SyntheticCameraTest;

// Pulls the device out of a running session and checks what is left: one error, no more frames, a
// device missing from the list, and a session that still counts as running until someone stops it.
TEST_F(CaptureSessionFailures, UnplugGivesOneRuntimeErrorAndTheDeviceLeaves)
{
    auto device = deviceWithID(synthetic::defaultDeviceUniqueID);
    auto format = formatOf(*device, V4L2_PIX_FMT_YUYV, 640, 480);
    ASSERT_TRUE(format);
    // Both ids start out as "no thread" and would compare equal if nothing ran; the waits for
    // three frames and for an error make sure that both have been set before they are compared.
    std::thread::id errorThread;
    std::thread::id frameThread;
    std::mutex mutex;
    FrameSink sink;
    RunningSession running;
    running.onSample = [&](media::SampleBuffer* sample) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            frameThread = std::this_thread::get_id();
        }
        sink.receive(sample);
    };
    // The sink's own handler is kept and called from the wrapper. Without that call the sink would
    // record no errors and waitForErrors() would time out.
    auto const errors = sink.errorCallback();
    running.onError = [&](capture::Error const& error) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            errorThread = std::this_thread::get_id();
        }
        errors(error);
    };
    ASSERT_TRUE(running.start(synthetic::defaultDeviceUniqueID, *format, sink));
    ASSERT_TRUE(sink.waitForFrames(3));

    ASSERT_TRUE(synthetic::unplug(synthetic::defaultDeviceUniqueID));
    ASSERT_TRUE(sink.waitForErrors(1));
    // Counted after the error has arrived. The 300 ms that follow are about nine frame periods,
    // long enough for a stray frame or a second error to show up.
    auto const frames = sink.count();
    std::this_thread::sleep_for(300ms);
    auto const reported = sink.errors();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].code, capture::error::deviceWasDisconnected);
    EXPECT_FALSE(reported[0].description.empty());
    EXPECT_EQ(sink.count(), frames) << "frames after the device went";
    EXPECT_FALSE(deviceWithID(synthetic::defaultDeviceUniqueID));
    EXPECT_FALSE(device->isConnected());
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(errorThread, frameThread) << "errors come on the capture thread";
    }
    EXPECT_TRUE(running.session.isRunning()) << "a failed session runs until it is stopped";
    running.session.stopRunning();
    EXPECT_FALSE(running.session.isRunning());
}

// A stalled camera is present but silent, which must not be mistaken for a lost one: frames stop,
// no error comes, and resuming continues the same session without a restart.
TEST_F(CaptureSessionFailures, StallStopsFramesWithoutAnErrorUntilResumed)
{
    auto device = deviceWithID(synthetic::defaultDeviceUniqueID);
    auto format = formatOf(*device, V4L2_PIX_FMT_YUYV, 640, 480);
    FrameSink sink;
    RunningSession running;
    ASSERT_TRUE(running.start(synthetic::defaultDeviceUniqueID, *format, sink));
    ASSERT_TRUE(sink.waitForFrames(3));
    ASSERT_TRUE(synthetic::stall(synthetic::defaultDeviceUniqueID));
    // Gives frames that were already under way time to arrive, so that the count taken next is
    // final.
    std::this_thread::sleep_for(100ms);
    auto const stalled = sink.count();
    // About twelve periods at 30 fps in which the count must not move.
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(sink.count(), stalled);
    EXPECT_TRUE(sink.errors().empty());
    ASSERT_TRUE(synthetic::resume(synthetic::defaultDeviceUniqueID));
    // The sink's count carries on from before the stall, so this waits for three new frames.
    EXPECT_TRUE(sink.waitForFrames(stalled + 3));
    EXPECT_TRUE(sink.errors().empty());
}

// Covers failures that show up only when the stream starts. Adding the input and starting succeed
// as calls, and the reason reaches the caller later through the error callback.
TEST_F(CaptureSessionFailures, StreamThatCannotStartReportsOnce)
{
    struct Case
    {
        char const* name;
        bool unplugBeforeStart;
        std::uint32_t v4l2;
        int code;
    };
    Case const cases[] = {
        {"a layout the layer cannot stream", false, V4L2_PIX_FMT_H264, capture::error::unknown},
        {"a device gone before the start", true, V4L2_PIX_FMT_YUYV, capture::error::deviceNotConnected},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rows add a camera with the ID "odd", and addDevice() refuses an ID that is already
        // present, so the previous one has to be cleared away first.
        synthetic::reset();
        ASSERT_TRUE(synthetic::addDevice("Odd", "odd", {synthetic::makeFormat(c.v4l2, 640, 480, {{1, 30}})}));
        auto device = deviceWithID("odd");
        FrameSink sink;
        RunningSession running;
        ASSERT_TRUE(running.start("odd", device->formats().front(), sink));
        // The input can only be created while the device is present, so the session is set up
        // first, then stopped, and restarted once the device is gone. The expected code is
        // deviceNotConnected; deviceWasDisconnected is for a device lost while streaming.
        if (c.unplugBeforeStart) {
            running.session.stopRunning();
            ASSERT_TRUE(synthetic::unplug("odd"));
            running.session.startRunning();
        }
        ASSERT_TRUE(sink.waitForErrors(1));
        std::this_thread::sleep_for(100ms);
        auto const errors = sink.errors();
        ASSERT_GE(errors.size(), 1u);
        // Each start reports at most once; the case that restarts may have its first start's report too.
        EXPECT_EQ(errors.back().code, c.code);
        EXPECT_EQ(sink.count(), 0u);
    }
}

using CaptureSessionPreset = SyntheticCameraTest;

// Follows one session through the preset rules: without an input it refuses the preset, with a
// 640x480 camera it refuses it again, and with a camera that has a 1920x1080 format it accepts.
// Frames are then captured to show that the preset really selected that format.
TEST_F(CaptureSessionPreset, FullHdPresetCapturesAFormatWithoutRates)
{
    capture::CaptureSession session;
    EXPECT_FALSE(session.canSetSessionPreset(capture::sessionPreset1920x1080)) << "no input yet";

    ASSERT_TRUE(
        synthetic::addDevice("Small", "small", {synthetic::makeFormat(V4L2_PIX_FMT_YUYV, 640, 480, {{1, 30}})}));
    ASSERT_TRUE(synthetic::addDevice("Screen", "screen",
                                     {synthetic::makeFormat(V4L2_PIX_FMT_YUYV, 640, 480, {{1, 30}}),
                                      synthetic::makeFormat(V4L2_PIX_FMT_BGR32, 1920, 1080, {})}));

    capture::Error error;
    auto small = capture::DeviceInput::create(deviceWithID("small"), &error);
    ASSERT_TRUE(small);
    ASSERT_TRUE(session.addInput(small));
    EXPECT_FALSE(session.canAddInput(small)) << "one input at a time";
    // An input is now present, but its camera offers no 1920x1080 format. The query and the setter
    // have to agree on the refusal.
    EXPECT_FALSE(session.canSetSessionPreset(capture::sessionPreset1920x1080));
    EXPECT_FALSE(session.setSessionPreset(capture::sessionPreset1920x1080));
    // The session takes one input at a time, so the small camera must be removed before the next
    // addInput() can succeed.
    session.removeInput(small);

    auto screen = capture::DeviceInput::create(deviceWithID("screen"), &error);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(session.addInput(screen));
    // Refused although this camera does have a 640x480 format, so a matching size alone does not
    // make a preset available.
    EXPECT_FALSE(session.canSetSessionPreset("AVCaptureSessionPreset640x480"));
    EXPECT_TRUE(session.canSetSessionPreset(capture::sessionPreset1920x1080));
    // The test neither locks the device nor sets a format itself. The camera's first format is
    // 640x480, so the 1920x1080 frames below can only come from the preset.
    ASSERT_TRUE(session.setSessionPreset(capture::sessionPreset1920x1080));
    EXPECT_EQ(session.sessionPreset(), capture::sessionPreset1920x1080);

    FrameSink sink(4);
    // No video settings are given, so frames arrive in the camera's own layout; for BGR32 that is
    // BGRA, as the last check expects.
    auto output = std::make_shared<capture::VideoDataOutput>();
    output->setSampleCallback(sink.callback());
    ASSERT_TRUE(session.addOutput(output));
    session.startRunning();
    ASSERT_TRUE(sink.waitForFrames(4));
    session.stopRunning();
    auto const frames = sink.frames();
    ASSERT_FALSE(frames.empty());
    auto const& description = frames.front().sample->formatDescription();
    EXPECT_EQ(description.width, 1920);
    EXPECT_EQ(description.height, 1080);
    EXPECT_EQ(description.mediaSubtype, pf::BGRA);
}
