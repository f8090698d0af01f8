/*
 * Finds synthetic cameras and their formats, runs a capture session on one of them and records
 * what the session delivers. A test built on the fixture picks a device and a format, hands both
 * to RunningSession::start() with a FrameSink, and then blocks in the sink's wait methods until
 * enough frames or errors have come in. The session's callbacks write to the sink while the test
 * reads it, so a single mutex guards the sink's records and a condition variable wakes the waiting
 * test. The sink must outlive delivery, because the callbacks it gives out point back to it.
 */
#pragma once

// What the capture tests share: a synthetic camera switched on for the test, and a receiver that keeps the frames
// a session delivers.

#include "platform/capture/capture_session.h"
#include "platform/capture/synthetic_camera.h"
#include "platform/media/block_buffer.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sample_buffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace capture_test {

using namespace std::chrono_literals;
namespace capture = platform::capture;
namespace synthetic = platform::capture::synthetic;
namespace media = platform::media;

// Asks for the device list at every call and returns the first exact match. An unknown ID gives
// null, which start() turns into a failure that names the ID.
inline std::shared_ptr<capture::Device> deviceWithID(std::string const& uniqueID)
{
    for (auto const& device : capture::videoDevices()) {
        if (device->uniqueID() == uniqueID) {
            return device;
        }
    }
    return nullptr;
}

// Matches on native format code and size only. If several entries share all three values, the
// first one listed wins, whatever else they differ in.
inline std::optional<capture::DeviceFormat> formatOf(capture::Device& device, std::uint32_t v4l2Format, int width,
                                                     int height)
{
    for (auto const& format : device.formats()) {
        if (format.nativeFormat == v4l2Format && format.width == width && format.height == height) {
            return format;
        }
    }
    return std::nullopt;
}

// The frame counter of a delivered frame, whatever its layout; nullopt when it cannot be read.
inline std::optional<std::uint32_t> counterOf(media::SampleBuffer* sample)
{
    auto* pixels = sample->pixelBuffer();
    // Leaving early here needs no unlock, because the lock was not obtained. From this point on
    // each path through the switch reaches the unlock at the end.
    if (!pixels || !pixels->lockBaseAddress(media::PixelBuffer::LockMode::ReadOnly)) {
        return std::nullopt;
    }
    std::optional<std::uint32_t> counter;
    auto const* base = pixels->baseAddress();
    int const w = pixels->width();
    int const h = pixels->height();
    switch (pixels->pixelFormat()) {
    case media::pixel_format::BGRA:
        counter = synthetic::readFrameCounter(base, w, h, pixels->bytesPerRow());
        break;
    // Packed 4:2:2 carries a luma byte in every second position, hence the step of 2. YUYV starts
    // with luma at byte 0; UYVY starts with chroma, so its luma is read from byte 1.
    case media::pixel_format::YUYV:
        counter = synthetic::readFrameCounterFromLuma(base, w, h, pixels->bytesPerRow(), 2);
        break;
    case media::pixel_format::UYVY:
        counter = synthetic::readFrameCounterFromLuma(base + 1, w, h, pixels->bytesPerRow(), 2);
        break;
    // Both layouts keep luma alone in plane 0, one byte per pixel, so the step is 1 and the stride
    // has to be that plane's own. The chroma planes are not looked at.
    case media::pixel_format::NV12:
    case media::pixel_format::I420:
        counter =
            synthetic::readFrameCounterFromLuma(pixels->baseAddressOfPlane(0), w, h, pixels->bytesPerRowOfPlane(0), 1);
        break;
    // A layout without a case leaves the counter empty, so the caller gets nullopt just as it does
    // when locking fails.
    default:
        break;
    }
    pixels->unlockBaseAddress(media::PixelBuffer::LockMode::ReadOnly);
    return counter;
}

// Keeps what a session delivers; the test waits on it with generous time-outs.
class FrameSink
{
public:
    struct Frame
    {
        media::Ref<media::SampleBuffer> sample;
        std::chrono::steady_clock::time_point arrival;
    };

    // When each frame was captured and when it arrived; kept for every frame.
    struct Timing
    {
        media::MediaTime presentation;
        std::chrono::steady_clock::time_point arrival;
    };

    // Keeps the newest frames up to keep (0: none are kept, only timed). Kept frames hold the device's buffers.
    explicit FrameSink(std::size_t keep = 0) : m_keep(keep) {}

    // The lambda holds a bare pointer to this sink. The mutex member makes the sink impossible to
    // copy or move, so the address stays valid for as long as the sink itself lives.
    capture::VideoDataOutput::SampleCallback callback()
    {
        return [this](media::SampleBuffer* sample) { receive(sample); };
    }
    capture::CaptureSession::RuntimeErrorCallback errorCallback()
    {
        return [this](capture::Error const& error) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_errors.push_back(error);
            m_changed.notify_all();
        };
    }

    void receive(media::SampleBuffer* sample)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_count;
        // Timed before the keep logic, so dropped frames have an entry too. The timings therefore
        // match the count one for one, while the kept frames may be just a part of them.
        m_timings.push_back({sample->presentationTimeStamp(), std::chrono::steady_clock::now()});
        if (m_keep > 0) {
            // With a keep of 3 and five deliveries, dropping the oldest leaves frames 3, 4 and 5.
            // With dropping off, the size test below fails once three are held, and frames 1, 2
            // and 3 stay.
            if (m_frames.size() >= m_keep && m_dropOldest) {
                m_frames.erase(m_frames.begin());
            }
            if (m_frames.size() < m_keep) {
                // The callback receives a bare pointer, so the sink takes a reference of its own
                // to keep the sample after the callback returns.
                m_frames.push_back({media::Ref<media::SampleBuffer>::retain(sample), std::chrono::steady_clock::now()});
            }
        }
        m_changed.notify_all();
    }

    // Counts all deliveries since the sink was made, not the frames it holds, and clearFrames()
    // does not reset that. To wait for five more frames, pass count() + 5. Returns at once if the
    // count is already reached, and false if time runs out first.
    bool waitForFrames(std::size_t count, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_count >= count; });
    }
    bool waitForErrors(std::size_t count, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_errors.size() >= count; });
    }

    std::size_t count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }
    // Returns a copy made under the lock, so a test can walk it while delivery goes on. The other
    // getters work the same way.
    std::vector<Frame> frames() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    std::vector<Timing> timings() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_timings;
    }
    std::vector<capture::Error> errors() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_errors;
    }
    // Drops the sink's references to the kept samples, leaving the count, timings and errors as
    // they are.
    void clearFrames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.clear();
    }
    // Once full, keep the first frames (false) or the newest (true).
    void setDropOldest(bool dropOldest)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_dropOldest = dropOldest;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_keep;
    bool m_dropOldest = true;
    std::size_t m_count = 0;
    std::vector<Frame> m_frames;
    std::vector<Timing> m_timings;
    std::vector<capture::Error> m_errors;
};

// A running session on one synthetic device, in one format, delivering to a sink.
struct RunningSession
{
    // Members are destroyed in reverse order, so the session goes before the output, input and
    // device it was given.
    std::shared_ptr<capture::Device> device;
    std::shared_ptr<capture::DeviceInput> input;
    std::shared_ptr<capture::VideoDataOutput> output = std::make_shared<capture::VideoDataOutput>();
    capture::CaptureSession session;
    // In place of the sink's own receivers, when set before start.
    capture::VideoDataOutput::SampleCallback onSample;
    // start() reads both callbacks once, so setting them later has no effect. A custom sample
    // callback bypasses the sink, whose count then stays at 0 unless the callback passes samples
    // on to receive().
    capture::CaptureSession::RuntimeErrorCallback onError;

    // Sets the format (and, when valid, the frame duration) under the configuration lock, then starts.
    ::testing::AssertionResult start(std::string const& uniqueID, capture::DeviceFormat const& format, FrameSink& sink,
                                     capture::VideoSettings const& settings = {}, media::MediaTime frameDuration = {},
                                     bool discardLate = true)
    {
        device = deviceWithID(uniqueID);
        if (!device) {
            return ::testing::AssertionFailure() << "no device " << uniqueID;
        }
        capture::Error error;
        input = capture::DeviceInput::create(device, &error);
        if (!input) {
            return ::testing::AssertionFailure() << "opening failed: " << error.description;
        }
        if (!device->lockForConfiguration(&error)) {
            return ::testing::AssertionFailure() << "locking failed: " << error.description;
        }
        // The format is set first, and the duration only if that succeeded and a valid one was
        // given. The result is kept in a variable so that the device is unlocked before a failure
        // is returned.
        bool const applied = device->setActiveFormat(format) &&
                             (!frameDuration.isValid() || device->setActiveVideoMinFrameDuration(frameDuration));
        device->unlockForConfiguration();
        if (!applied) {
            return ::testing::AssertionFailure() << "the format was not applied";
        }
        output->setVideoSettings(settings);
        output->setAlwaysDiscardsLateVideoFrames(discardLate);
        // Callbacks and output settings are in place before startRunning(), so the first frame
        // already meets them.
        output->setSampleCallback(onSample ? onSample : sink.callback());
        session.setRuntimeErrorCallback(onError ? onError : sink.errorCallback());
        session.beginConfiguration();
        if (!session.addInput(input) || !session.addOutput(output)) {
            return ::testing::AssertionFailure() << "the session refused its input or output";
        }
        session.commitConfiguration();
        session.startRunning();
        return ::testing::AssertionSuccess();
    }
};

// Every test starts with the synthetic cameras on and in their first state.
class SyntheticCameraTest : public ::testing::Test
{
protected:
    // A derived fixture that overrides this must call it, or its cameras may be off or still carry
    // state from an earlier test.
    void SetUp() override
    {
        synthetic::setEnabled(true);
        synthetic::reset();
    }
    void TearDown() override { synthetic::reset(); }
};

} // namespace capture_test
