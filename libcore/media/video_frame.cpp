/*
 * Validates the geometry before allocating, then fills the frame's buffer in one block copy, row
 * padding included.
 */
#include "libcore/media/video_frame.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace core::media {

VideoFrame::VideoFrame(std::uint8_t const* source, QSize const& size, std::uint32_t stride, std::uint32_t timeStamp,
                       std::uint32_t duration)
    : m_stride(stride), m_size(size), m_timeStamp(timeStamp), m_duration(duration)
{
    if (size.width() < 0 || size.height() < 0) {
        throw std::invalid_argument("Video frame size must not be negative.");
    }
    // Widened before multiplying: stride 65536 times height 65536 is 4294967296, which 32 bits
    // would wrap to 0, passing for an empty frame.
    std::uint64_t const byteCount = std::uint64_t(stride) * std::uint64_t(size.height());
    if (byteCount > std::numeric_limits<std::uint32_t>::max()) {
        throw std::invalid_argument("Video frame is too large.");
    }
    // Comes before the null check, so an empty frame may have a null source; bits() then stays
    // null.
    if (byteCount == 0) {
        return;
    }
    if (!source) {
        throw std::invalid_argument("Video frame has no source pixels to copy.");
    }
    m_byteCount = static_cast<std::uint32_t>(byteCount);
    m_bits = std::make_unique<std::uint8_t[]>(m_byteCount);
    std::memcpy(m_bits.get(), source, m_byteCount);
}

VideoFrame::~VideoFrame() = default;

} // namespace core::media
