#pragma once

// What the frame-model tests share: a factory's pixel buffer held locked, samples that count themselves, capture
// frames for the delay lines, and how long a test waits for a timer before calling it broken.

#include "libcore/media/cm_sample_buffer_wrapper.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_conversion.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sample_buffer.h"

#include <QImage>

#include <atomic>
#include <chrono>
#include <memory>

namespace media_test {

// A factory's buffer held locked for writing, as a producer holds the frame it fills; reached through ->.
class BufferPtr
{
public:
    using LockMode = platform::media::PixelBuffer::LockMode;

    BufferPtr() = default;
    explicit BufferPtr(core::media::PixelBufferRef ref) : m_ref(std::move(ref))
    {
        if (m_ref && !m_ref->lockBaseAddress(LockMode::ReadWrite))
            m_ref = {};
    }
    BufferPtr(BufferPtr&& other) noexcept : m_ref(std::move(other.m_ref)) {}
    BufferPtr& operator=(BufferPtr&& other) noexcept
    {
        reset();
        m_ref = std::move(other.m_ref);
        return *this;
    }
    ~BufferPtr() { reset(); }

    void reset()
    {
        if (m_ref)
            m_ref->unlockBaseAddress(LockMode::ReadWrite);
        m_ref = {};
    }
    explicit operator bool() const { return bool(m_ref); }
    BufferPtr const* operator->() const { return this; }

    platform::media::PixelBuffer& buffer() const { return *m_ref.get(); }
    core::media::PixelBufferRef const& ref() const { return m_ref; }
    std::uint8_t* data() const { return m_ref->baseAddress(); }
    std::uint8_t const* constData() const { return m_ref->baseAddress(); }
    std::size_t bufferSize() const { return m_ref->dataSize(); }
    int stride(int plane) const { return int(plane <= 0 ? m_ref->bytesPerRow() : m_ref->bytesPerRowOfPlane(plane)); }
    int width() const { return m_ref->width(); }
    int height() const { return m_ref->height(); }
    platform::media::FourCC format() const { return m_ref->pixelFormat(); }

private:
    core::media::PixelBufferRef m_ref;
};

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
