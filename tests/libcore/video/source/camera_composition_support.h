#pragma once

// A consumer of the video engine's output that reads the synthetic camera's frame counter back from each composed
// frame, on the video thread.

#include "libcore/media/i_sample_stealer.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_format.h"
#include "platform/capture/synthetic_camera.h"

#include <QImage>

#include <mutex>
#include <optional>

namespace camera_composition {

// Keeps the frame counter of the latest composed frame, read on the video thread.
class CounterConsumer : public core::ISampleStealer
{
public:
    core::media::PixelFormat requiredVideoFormat() const override { return core::media::PixelFormat::ARGB32; }
    bool canReceiveNextVideoFrame() const override { return true; }
    bool canChangeVideoFrameSize() const override { return true; }
    void pushVideoFrame(std::shared_ptr<core::media::ImageSample> const& frame) override
    {
        QImage const& image = frame->image();
        std::optional<std::uint32_t> const counter =
            image.isNull() ? std::nullopt
                           : platform::capture::synthetic::readFrameCounter(
                                 image.constBits(), image.width(), image.height(), std::size_t(image.bytesPerLine()));
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_frames;
        m_size = image.size();
        if (counter) {
            m_counter = counter;
            ++m_counted;
        }
    }
    bool canReceiveNextAudioFrame() const override { return false; }
    void pushAudioFrame(float const*, std::uint32_t, std::chrono::milliseconds) override {}

    std::optional<std::uint32_t> counter() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_counter;
    }
    long counted() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_counted;
    }

private:
    mutable std::mutex m_mutex;
    long m_frames = 0;
    long m_counted = 0;
    QSize m_size;
    std::optional<std::uint32_t> m_counter;
};

} // namespace camera_composition
