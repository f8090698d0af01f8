#pragma once

#include <QSize>

#include <cstdint>
#include <memory>

namespace core::media {

// A decoded picture of the movie and web-video readers; it owns a copy of the pixels. Owned by value or by
// plain pointer, never shared.
class VideoFrame
{
public:
    // Copies stride x height bytes from the source. Throws std::invalid_argument for a negative size, a null
    // source with bytes to copy, or a frame whose byte count does not fit 32 bits.
    VideoFrame(std::uint8_t const* source, QSize const& size, std::uint32_t stride, std::uint32_t timeStamp,
               std::uint32_t duration);
    ~VideoFrame();

    VideoFrame(VideoFrame const&) = delete;
    VideoFrame& operator=(VideoFrame const&) = delete;

    std::uint8_t* bits() { return m_bits.get(); }
    std::uint8_t const* bits() const { return m_bits.get(); }
    std::uint32_t byteCount() const { return m_byteCount; }
    std::uint32_t stride() const { return m_stride; }
    QSize size() const { return m_size; }
    // Milliseconds.
    std::uint32_t timeStamp() const { return m_timeStamp; }
    std::uint32_t duration() const { return m_duration; }

private:
    std::unique_ptr<std::uint8_t[]> m_bits;
    std::uint32_t m_byteCount = 0;
    std::uint32_t m_stride = 0;
    QSize m_size;
    std::uint32_t m_timeStamp = 0;
    std::uint32_t m_duration = 0;
};

} // namespace core::media
