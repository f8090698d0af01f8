#include "libcore/video/helpers/scaled_image.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QTransform>

#include <libyuv/scale_argb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace core::video::helpers {

namespace {

// About 256 KB of scaled pixels a piece: small enough to stay in the core's cache until the painter lays it on.
constexpr int piecePixels = 64 * 1024;

bool isWhole(qreal value)
{
    return std::abs(value - std::round(value)) < 1e-4;
}

// The pixels a non-antialiased smooth draw of that device rectangle covers: Qt rounds each edge on its own.
QRect coveredPixels(QRectF const& mapped)
{
    int const left = qRound(mapped.left());
    int const top = qRound(mapped.top());
    return QRect(left, top, qRound(mapped.right()) - left, qRound(mapped.bottom()) - top);
}

// The device rectangle that the painter can still paint in, a pixel wider on each side than its clip's bounds
// (which Qt does not promise to be tight); the painter clips the pieces exactly.
QRect paintable(QPainter const* painter, QImage const* device)
{
    QRect area = device->rect();
    if (painter->hasClipping())
        area &= painter->worldTransform().mapRect(painter->clipBoundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
    return area;
}

bool drawnByLibyuv(QPainter* painter, QRectF const& target, QImage const& image, QRectF const& source)
{
    QPaintEngine const* const engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !painter->device() ||
        painter->device()->devType() != QInternal::Image || painter->viewTransformEnabled())
        return false;
    QPainter::RenderHints const hints = painter->renderHints();
    if (!(hints & QPainter::SmoothPixmapTransform) || (hints & QPainter::Antialiasing))
        return false;
    QImage::Format const format = image.format();
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32)
        return false;
    QTransform const& transform = painter->worldTransform();
    if (transform.type() > QTransform::TxScale || transform.m11() <= 0 || transform.m22() <= 0)
        return false;
    if (!isWhole(source.left()) || !isWhole(source.top()) || !isWhole(source.width()) || !isWhole(source.height()))
        return false;
    QRect const part(int(std::round(source.left())), int(std::round(source.top())), int(std::round(source.width())),
                     int(std::round(source.height())));
    if (part.isEmpty() || !image.rect().contains(part))
        return false;

    // Only a picture at exactly half its size with its edges on whole pixels: there libyuv samples where Qt does,
    // the mean of each 2 x 2 block. Elsewhere its bilinear filter weighs
    // neighbours by 127ths and darkens even a flat colour (255 becomes 253), and it aligns an upscale's corners
    // rather than its pixel centres.
    QRectF const mapped = transform.mapRect(target);
    if (!isWhole(mapped.left()) || !isWhole(mapped.top()) || !isWhole(mapped.right()) || !isWhole(mapped.bottom()))
        return false;
    QRect const covered = coveredPixels(mapped);
    if (covered.isEmpty() || covered.width() * 2 != part.width() || covered.height() * 2 != part.height() ||
        covered.width() > 32768)
        return false;

    QRect const visible = covered & paintable(painter, static_cast<QImage*>(painter->device()));
    if (visible.isEmpty())
        return true;
    int const width = visible.width();
    int const pieceRows = std::max(1, piecePixels / width);
    thread_local std::vector<std::uint32_t> buffer;
    buffer.resize(std::size_t(width) * std::size_t(std::min(pieceRows, visible.height())));

    uchar const* const pixels = image.constBits() + qsizetype(part.top()) * image.bytesPerLine() + part.left() * 4;
    int const stride = width * 4;
    int const column = visible.left() - covered.left();
    painter->save();
    painter->setWorldTransform(QTransform());
    // The pieces are laid on at whole pixels and their own size, where the hint changes nothing but Qt's path.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int top = visible.top(); top <= visible.bottom(); top += pieceRows) {
        int const rows = std::min(pieceRows, visible.bottom() + 1 - top);
        int const row = top - covered.top();
        // libyuv writes a clipped piece at its place in the whole picture; the buffer stands in for that place.
        auto* const origin =
            reinterpret_cast<std::uint8_t*>(reinterpret_cast<std::uintptr_t>(buffer.data()) -
                                            std::uintptr_t(row) * std::uintptr_t(stride) - std::uintptr_t(column) * 4);
        // Fails only for arguments checked above.
        if (libyuv::ARGBScaleClip(pixels, image.bytesPerLine(), part.width(), part.height(), origin, stride,
                                  covered.width(), covered.height(), column, row, width, rows,
                                  libyuv::kFilterBilinear) != 0)
            break;
        QImage const piece(reinterpret_cast<uchar const*>(buffer.data()), width, rows, stride, format);
        painter->drawImage(QPoint(visible.left(), top), piece);
    }
    painter->restore();
    return true;
}

} // namespace

void drawScaledImage(QPainter* painter, QRectF const& target, QImage const& image, QRectF const& source)
{
    if (!drawnByLibyuv(painter, target, image, source))
        painter->drawImage(target, image, source);
}

QImage scaledImage(QImage const& image, QSize const& size, bool smooth)
{
    if (image.isNull() || size.isEmpty())
        return QImage();
    QImage::Format const format = image.format();
    bool const argb = format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_ARGB32 ||
                      format == QImage::Format_RGB32;
    if (!argb)
        return image.scaled(size, Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    QImage scaled(size, format);
    if (scaled.isNull())
        return scaled;
    if (libyuv::ARGBScale(image.constBits(), image.bytesPerLine(), image.width(), image.height(), scaled.bits(),
                          scaled.bytesPerLine(), size.width(), size.height(),
                          smooth ? libyuv::kFilterBilinear : libyuv::kFilterNone) != 0)
        return image.scaled(size, Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    return scaled;
}

} // namespace core::video::helpers
