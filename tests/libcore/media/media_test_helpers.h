#pragma once

// What the frame-model tests share: an owning pointer to pixel buffers, samples that count themselves, capture
// frames for the delay lines, and how long a test waits for a timer before calling it broken.

#include "libcore/media/cm_sample_buffer_wrapper.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_buffer.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sample_buffer.h"

#include <QImage>

#include <atomic>
#include <chrono>
#include <memory>

namespace media_test {

struct Release
{
    void operator()(core::media::PixelBuffer* buffer) const { buffer->release(); }
};
using BufferPtr = std::unique_ptr<core::media::PixelBuffer, Release>;

// Counts the samples alive, so tests see what a pool deletes; the pools' threads may make and delete them at once.
struct Census
{
    std::atomic<int> alive{0};
    std::atomic<int> made{0};
};

class CountedSample : public core::media::ImageSample
{
public:
    CountedSample(QImage const& image, Census& census) : ImageSample(image), m_census(census)
    {
        m_census.alive.fetch_add(1);
        m_census.made.fetch_add(1);
    }
    ~CountedSample() override { m_census.alive.fetch_sub(1); }

private:
    Census& m_census;
};

// Generous: the machine may be busy, and the bounds that use it only catch a timer or a delayer that never fires.
inline constexpr auto kPatience = std::chrono::seconds(5);

using CaptureFrame = std::shared_ptr<core::media::CMSampleBufferWrapper>;

// A captured frame of side x side BGRA pixels, stamped index / 30 s.
inline CaptureFrame makeCaptureFrame(int index, int side = 4)
{
    namespace pm = platform::media;
    auto pixels = pm::Ref<pm::PixelBuffer>::adopt(pm::PixelBuffer::create(pm::pixel_format::BGRA, side, side));
    auto sample = pm::Ref<pm::SampleBuffer>::adopt(
        pm::SampleBuffer::createForPixelBuffer(pixels.get(), pm::MediaTime::make(index, 30)));
    return std::make_shared<core::media::CMSampleBufferWrapper>(sample.get());
}

} // namespace media_test
