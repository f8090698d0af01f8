#include "libcore/video/paint/blur.h"

#include <libyuv/planar_functions.h>

#include <QImage>
#include <QRect>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace core::video::paint {

Blur::Blur() = default;

Blur::~Blur() = default;

void Blur::blur(QImage& image, QRect const& area, int radius) const
{
    if (image.isNull()) {
        return;
    }
    if (image.depth() != 32) {
        throw std::invalid_argument("Only images with 32-bit pixels can be blurred.");
    }
    QRect const part = area.intersected(image.rect());
    // libyuv cuts the radius to what the part can hold the same way and refuses what is left below 1.
    int const effectiveRadius = std::min({radius, part.height(), part.width() / 2 - 1});
    if (part.isEmpty() || effectiveRadius < 1) {
        return;
    }

    // The blur reads rows below the one it writes, so it works from a copy of the part.
    QImage const source = image.copy(part);
    int const width = part.width();
    int const height = part.height();
    std::uint8_t* const target = image.bits() + std::ptrdiff_t(part.top()) * image.bytesPerLine() + part.left() * 4;
    // The running sums are kept for 2 x radius + 2 rows only and reused in turn.
    int const sumStride = width * 4;
    std::vector<std::int32_t> sums(std::size_t(sumStride) * std::size_t(2 * effectiveRadius + 2));
    if (libyuv::ARGBBlur(source.constBits(), int(source.bytesPerLine()), target, int(image.bytesPerLine()), sums.data(),
                         sumStride, width, height, effectiveRadius) != 0) {
        throw std::runtime_error("libyuv ARGBBlur refused the image.");
    }
}

} // namespace core::video::paint
