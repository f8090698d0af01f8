/*
 * Blurs 32-bit pictures with libyuv's ARGBBlur, which works from a table of running sums. blur
 * asks prepareBuffer for that table on each call, and the memory is reused while the picture size
 * stays the same.
 */
#include "libcore/video/chromakey/hsl/argb_blurrer.h"

#include <QImage>

#include <libyuv/planar_functions.h>

#include <algorithm>
#include <cstring>

namespace core::video::chromakey::utils {

ARGBBlurrer::ARGBBlurrer(int radius) : m_radius(std::max(1, radius)) {}

void ARGBBlurrer::setRadius(int radius)
{
    m_radius = std::max(1, radius);
}

int ARGBBlurrer::radius() const
{
    return m_radius;
}

std::int32_t* ARGBBlurrer::prepareBuffer(QSize const& size)
{
    if (size.isEmpty()) {
        m_table = nullptr;
        return nullptr;
    }
    // Each pixel needs four 32-bit sums, 16 bytes, over one row more than the picture has; 15
    // spare bytes leave room for alignment. A 640x360 picture takes 640 x 361 x 16 + 15 = 3696655
    // bytes.
    std::size_t const bytes = std::size_t(size.width()) * std::size_t(size.height() + 1) * 16 + 15;
    if (m_buffer.size() != bytes)
        m_buffer.resize(bytes);
    auto const address = reinterpret_cast<std::uintptr_t>(m_buffer.data());
    // An address ending 8 past a 16-byte boundary moves on by 8; an aligned one moves by 0.
    m_table = reinterpret_cast<std::int32_t*>(m_buffer.data() + ((16 - address % 16) % 16));
    return m_table;
}

void ARGBBlurrer::clearBuffers()
{
    m_table = nullptr;
    // Swapping with an empty vector releases the memory, which clear() would keep as capacity.
    std::vector<std::uint8_t>().swap(m_buffer);
}

bool ARGBBlurrer::blur(QImage& destination, QImage const& source)
{
    if (destination.isNull() || source.size() != destination.size() || source.depth() != 32 ||
        destination.depth() != 32)
        return false;
    int const width = destination.width();
    int const height = destination.height();
    std::int32_t* const table = prepareBuffer(destination.size());
    if (!table)
        return false;
    // Taken before the destination is written, in case both are views of one picture.
    std::uint8_t const* const from = source.constBits();
    int const fromStride = int(source.bytesPerLine());
    std::uint8_t* const to = destination.bits();
    // The table stride counts 32-bit values, hence width x 4.
    if (libyuv::ARGBBlur(from, fromStride, to, int(destination.bytesPerLine()), table, width * 4, width, height,
                         m_radius) != 0 &&
        to != from) {
        // libyuv declines pictures too small to blur; their blur is the picture itself.
        for (int y = 0; y < height; ++y)
            std::memcpy(to + std::ptrdiff_t(y) * destination.bytesPerLine(), from + std::ptrdiff_t(y) * fromStride,
                        std::size_t(width) * 4);
    }
    return true;
}

} // namespace core::video::chromakey::utils
