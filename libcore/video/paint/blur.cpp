#include "libcore/video/paint/blur.h"

#include "libcore/media/image_sample.h"

#include <libyuv/planar_functions.h>

#include <QImage>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace core::video::paint {

namespace {

// The box blur's reach in pixels on each side of a blurred area's pixel.
constexpr int kAreaBlurRadius = 5;

// The pixels of a relative rectangle, cut to the image.
QRect pixelRect(QRectF const& relative, QSize const& size)
{
    int const left = int(std::trunc(relative.x() * size.width()));
    int const top = int(std::trunc(relative.y() * size.height()));
    int const right = left + int(std::trunc(relative.width() * size.width())) - 1;
    int const bottom = top + int(std::trunc(relative.height() * size.height())) - 1;
    return QRect(QPoint(left, top), QPoint(right, bottom)).intersected(QRect(QPoint(0, 0), size));
}

} // namespace

Blur::Blur() = default;

Blur::~Blur() = default;

void Blur::resetMask(std::list<QRectF> const& mask)
{
    m_mask = mask;
}

void Blur::setVisible(bool) {}

std::shared_ptr<media::IVideoSample> Blur::applyBlur(std::shared_ptr<media::IVideoSample>& frame)
{
    if (m_mask.empty() || !frame)
        return nullptr;
    auto* const sample = dynamic_cast<media::ImageSample*>(frame.get());
    if (!sample)
        return nullptr;
    QImage& image = sample->image();
    if (image.isNull() || image.depth() != 32)
        return nullptr;
    // The blur averages premultiplied pixels, so that a translucent frame does not bleed its hidden colours;
    // other 32-bit formats are blurred from a premultiplied copy.
    bool const premultiplied =
        image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32;
    QImage converted;
    if (!premultiplied)
        converted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage const& source = premultiplied ? image : converted;

    QImage overlay(image.size(), QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    int const width = image.width();
    // libyuv's running sums, four 32-bit sums a pixel: it keeps them for 2 x radius + 2 rows only and reuses those
    // in turn (as blur() below relies on), so a frame-high table would be cleared for nothing.
    std::size_t const needed = std::size_t(width) * std::size_t(2 * kAreaBlurRadius + 2) * 4;
    if (m_sums.size() < needed)
        m_sums.resize(needed);
    std::vector<QRect> blurred;
    for (QRectF const& rect : m_mask) {
        QRect const area = pixelRect(rect, image.size());
        if (area.isEmpty())
            continue;
        uchar const* const from =
            source.constBits() + std::ptrdiff_t(area.top()) * source.bytesPerLine() + area.left() * 4;
        uchar* const to = overlay.bits() + std::ptrdiff_t(area.top()) * overlay.bytesPerLine() + area.left() * 4;
        // libyuv refuses regions under four pixels wide or one pixel high; they stay sharp.
        if (libyuv::ARGBBlur(from, int(source.bytesPerLine()), to, int(overlay.bytesPerLine()), m_sums.data(),
                             4 * width, area.width(), area.height(), kAreaBlurRadius) == 0)
            blurred.push_back(area);
    }
    if (blurred.empty())
        return frame;

    // The painter opens only now: the blur read the frame's own pixels, without a copy.
    QPainter painter(&image);
    if (!painter.isActive())
        return nullptr;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Each blurred region replaces the picture there, also where the frame is translucent.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (QRect const& area : blurred)
        painter.drawImage(area, overlay, area);
    painter.end();
    return frame;
}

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
