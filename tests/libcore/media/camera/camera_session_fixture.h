#pragma once

// The camera hub's side of a capture session, played by the tests: a callback that hands out frames of a real CPU
// sample pool and records what the session reports, and the synthetic cameras of the capture layer switched on
// with format lists of the test's own.

#include "libcore/media/camera/camera_format_info.h"
#include "libcore/media/camera/i_camera_callback.h"
#include "libcore/media/i_native_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/video_sample_pool.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/render/cpu_engine.h"
#include "platform/capture/capture_device.h"
#include "platform/capture/synthetic_camera.h"

#include <QImage>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace camera_test {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Generous, for a loaded machine: the waits end as soon as the condition holds.
constexpr auto kWait = 10s;

inline std::chrono::milliseconds steadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
}

// What the test keeps of one delivered frame: the frame itself would hold a capture buffer.
struct DeliveredFrame
{
    Clock::time_point arrival;
    std::chrono::milliseconds nativeStart{0}; // the capture time the frame reports
    std::chrono::milliseconds ownStart{0};    // the frame's own field, shifted by a synthetic delay
    std::chrono::milliseconds ownEnd{0};
    core::media::PixelFormat format = core::media::PixelFormat::Unknown;
    QSize size;
    std::optional<std::uint32_t> counter; // the pattern's frame counter, where the layout lets it be read
    std::uint64_t producedAtArrival = 0;  // how many frames the synthetic device had drawn by then
};

// The size of a frame: its capture buffer's when it wraps one.
inline QSize frameSizeOf(core::media::IVideoSample& sample)
{
    auto* const image = dynamic_cast<core::media::ImageSample*>(&sample);
    if (image && image->nativeSample())
        return image->nativeSample()->size();
    return sample.size();
}

// The pattern's frame counter of a frame in a layout the test can read.
inline std::optional<std::uint32_t> frameCounterOf(core::media::IVideoSample& sample)
{
    namespace synthetic = platform::capture::synthetic;
    auto* const image = dynamic_cast<core::media::ImageSample*>(&sample);
    if (!image)
        return std::nullopt;
    QSize const size = frameSizeOf(sample);
    std::uint8_t const* data = image->data();
    std::size_t stride = std::size_t(image->stride(0));
    std::shared_ptr<core::media::INativeSample> const& native = image->nativeSample();
    if (native) {
        data = native->planeCount() > 0 ? native->plane(0).data : native->buffer();
        stride = std::size_t(native->stride(0));
    }
    if (!data)
        return std::nullopt;
    switch (image->format()) {
    case core::media::PixelFormat::ARGB32:
    case core::media::PixelFormat::ARGB32_Premultiplied:
    case core::media::PixelFormat::RGB32:
        return synthetic::readFrameCounter(data, size.width(), size.height(), stride);
    case core::media::PixelFormat::YUY2:
        return synthetic::readFrameCounterFromLuma(data, size.width(), size.height(), stride, 2);
    case core::media::PixelFormat::VUY2:
    case core::media::PixelFormat::UYVY:
        return synthetic::readFrameCounterFromLuma(data + 1, size.width(), size.height(), stride, 2);
    case core::media::PixelFormat::I420:
    case core::media::PixelFormat::NV12:
        return synthetic::readFrameCounterFromLuma(data, size.width(), size.height(), stride, 1);
    default:
        return std::nullopt;
    }
}

class TestCamera : public core::media::camera::ICameraCallback
{
public:
    explicit TestCamera(bool openGL = false, bool metal = false)
        : m_openGL(openGL), m_metal(metal), m_context(m_engine.createContext(0)),
          m_pool(m_context->factory()->createSamplePool(core::media::VideoSampleType::Image, 8))
    {}

    // Decides the resolution answer; the first size by default, as the base adviser does.
    std::function<int(QVector<QSize> const&)> resolutionChoice;
    // Runs inside receiveCurrentCameraFormat, on the session's start-up thread.
    std::function<void(core::media::camera::CameraFormatInfo const&)> onFormat;
    // Frames are read for their counter only when asked: it costs a pass over the top band.
    bool readCounters = false;
    // The synthetic device whose drawn frames are counted at each arrival; empty for none.
    std::string deviceID;

    // ICameraCallback
    void onConnectionStarting() override {}
    void onConnectionFailed(core::media::Error error) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        failures.push_back(error);
        m_changed.notify_all();
    }
    void onConnectionSuccessed() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++successes;
        m_changed.notify_all();
    }
    void onVideoFrame(std::shared_ptr<core::media::IVideoSample> const& frame) override
    {
        DeliveredFrame delivered;
        delivered.arrival = Clock::now();
        delivered.nativeStart = frame->startTime();
        delivered.ownStart = frame->m_startTime;
        delivered.ownEnd = frame->m_endTime;
        delivered.format = frame->format();
        delivered.size = frameSizeOf(*frame);
        if (readCounters)
            delivered.counter = frameCounterOf(*frame);
        if (!deviceID.empty())
            delivered.producedAtArrival = platform::capture::synthetic::framesProduced(deviceID);
        std::lock_guard<std::mutex> lock(m_mutex);
        frames.push_back(delivered);
        // Like the hub, only the newest frame is kept.
        latest = frame;
        m_changed.notify_all();
    }
    int chooseCameraResolution(QVector<QSize> const& sizes) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            sizesAsked.push_back(sizes);
        }
        return resolutionChoice ? resolutionChoice(sizes) : 0;
    }
    bool isOpenGLPipeline() override { return m_openGL; }
    bool isMetalPipeline() override { return m_metal; }
    std::shared_ptr<core::media::ImageSample> createVideoFrame(QSize const& size,
                                                               core::media::PixelFormat format) override
    {
        (void)format;
        return std::dynamic_pointer_cast<core::media::ImageSample>(m_pool->getAnySample(size));
    }
    void receiveCurrentCameraFormat(core::media::camera::CameraFormatInfo const& format) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            formats.push_back(format);
            m_changed.notify_all();
        }
        if (onFormat)
            onFormat(format);
    }
    void receiveCameraCompatibilities(
        std::vector<core::media::camera::CameraCompatibilityInfo> const& compatibilities) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        compatibilityReports.push_back(compatibilities);
        m_changed.notify_all();
    }

    // Waits until the condition, evaluated under the lock, holds; false after the time-out.
    template <typename Condition> bool waitFor(Condition condition, std::chrono::milliseconds timeout = kWait)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return condition(); });
    }
    bool waitForFrames(std::size_t count, std::chrono::milliseconds timeout = kWait)
    {
        return waitFor([&] { return frames.size() >= count; }, timeout);
    }
    // A copy under the lock, for checks while frames may still come.
    template <typename Reader> auto read(Reader reader)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return reader();
    }
    void clearFrames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        frames.clear();
    }

    // Guarded by the lock, read through read() and waitFor().
    std::vector<core::media::Error> failures;
    int successes = 0;
    std::vector<core::media::camera::CameraFormatInfo> formats;
    std::vector<std::vector<core::media::camera::CameraCompatibilityInfo>> compatibilityReports;
    std::vector<QVector<QSize>> sizesAsked;
    std::vector<DeliveredFrame> frames;
    std::shared_ptr<core::media::IVideoSample> latest;

private:
    bool const m_openGL;
    bool const m_metal;
    core::video::render::CpuEngine m_engine;
    std::shared_ptr<core::video::render::IContext> m_context;
    std::shared_ptr<core::media::VideoSamplePool> m_pool;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// Synthetic cameras on, with only the devices a test adds (the default test camera taken off the list), and
// back to the start afterwards.
class SyntheticCameras
{
public:
    SyntheticCameras()
    {
        platform::capture::synthetic::setEnabled(true);
        platform::capture::synthetic::reset();
        platform::capture::synthetic::removeDevice(platform::capture::synthetic::defaultDeviceUniqueID);
    }
    ~SyntheticCameras()
    {
        platform::capture::synthetic::reset();
        platform::capture::synthetic::setEnabled(false);
    }
    SyntheticCameras(SyntheticCameras const&) = delete;
    SyntheticCameras& operator=(SyntheticCameras const&) = delete;
};

// The capture layer's object of a listed device, to read back what the session applied.
inline std::shared_ptr<platform::capture::Device> findDevice(std::string const& uniqueID)
{
    for (auto const& device : platform::capture::videoDevices()) {
        if (device->uniqueID() == uniqueID)
            return device;
    }
    return nullptr;
}

} // namespace camera_test
