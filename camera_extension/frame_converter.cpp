#include "camera_extension/frame_converter.h"

#include "camera_extension/log.h"
#include "camera_extension/pixel_buffer.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstring>

namespace camera_extension {

bool FrameConverter::convertFrom(FrameDescription const& source, FrameDescription const& destination) const
{
    if (source.buffer == destination.buffer)
        return false;
    if (source.width == destination.width && source.height == destination.height) {
        if (source.bytesPerRow == destination.bytesPerRow) {
            if (source.pixelFormatType == destination.pixelFormatType) {
                std::memcpy(destination.buffer, source.buffer, source.height * source.bytesPerRow);
                return true;
            }
            if (source.pixelFormatType == kPixelFormatRGBA && destination.pixelFormatType == kPixelFormatBGRA) {
                convertRGBA(source, destination);
                return true;
            }
        }
    }
    std::memset(destination.buffer, 0, destination.bytesPerRow * destination.height);
    if (source.pixelFormatType != kPixelFormatBGRA || destination.pixelFormatType != kPixelFormatBGRA)
        return false;

    std::unique_ptr<QImage> image = createImageFromBGRA(source);
    std::unique_ptr<QImage> target;
    std::unique_ptr<QPainter> context = createContextFromBGRA(destination, target);
    if (image && context) {
        QRect const rect = fitSourceSize(QSize(int(source.width), int(source.height)),
                                         QSize(int(destination.width), int(destination.height)));
        context->drawImage(rect, *image);
    }
    return true;
}

bool FrameConverter::convertFromPixelBuffer(PixelBuffer const& source, PixelBuffer const& destination) const
{
    return convertFrom(frameDescriptionFromPixelBuffer(source), frameDescriptionFromPixelBuffer(destination));
}

void FrameConverter::convertRGBA(FrameDescription const& source, FrameDescription const& destination) const
{
    if (source.width != destination.width || source.height != destination.height ||
        source.bytesPerRow != destination.bytesPerRow || source.pixelFormatType != kPixelFormatRGBA ||
        destination.pixelFormatType != kPixelFormatBGRA)
        return;
    for (std::uint64_t y = 0; y < source.height; ++y) {
        std::uint8_t const* in = source.buffer + y * source.bytesPerRow;
        std::uint8_t* out = destination.buffer + y * destination.bytesPerRow;
        for (std::uint64_t x = 0; x < source.width; ++x, in += 4, out += 4) {
            std::uint8_t const r = in[0], g = in[1], b = in[2], a = in[3];
            out[0] = b;
            out[1] = g;
            out[2] = r;
            out[3] = a;
        }
    }
}

std::unique_ptr<QImage> FrameConverter::createImageFromBGRA(FrameDescription const& description) const
{
    if (description.pixelFormatType != kPixelFormatBGRA)
        return nullptr;
    // Premultiplied ARGB32 in host order is B, G, R, A in memory on the little-endian machines we run on.
    // Read only: the source may be a frame mapped read-only from the main program.
    auto image = std::make_unique<QImage>(static_cast<uchar const*>(description.buffer), int(description.width),
                                          int(description.height), qsizetype(description.bytesPerRow),
                                          QImage::Format_ARGB32_Premultiplied);
    if (image->isNull()) {
        logError("Unable to create CGImages");
        return nullptr;
    }
    return image;
}

std::unique_ptr<QPainter> FrameConverter::createContextFromBGRA(FrameDescription const& description,
                                                                std::unique_ptr<QImage>& target) const
{
    target.reset();
    if (description.pixelFormatType == kPixelFormatBGRA)
        target = std::make_unique<QImage>(description.buffer, int(description.width), int(description.height),
                                          qsizetype(description.bytesPerRow), QImage::Format_ARGB32_Premultiplied);
    if (!target || target->isNull()) {
        target.reset();
        logError("Unable to create CGContext");
        return nullptr;
    }
    auto context = std::make_unique<QPainter>(target.get());
    if (!context->isActive()) {
        logError("Unable to create CGContext");
        return nullptr;
    }
    // Low interpolation quality: every size-mismatched frame goes through here, 60 times a second.
    context->setRenderHint(QPainter::SmoothPixmapTransform, false);
    context->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return context;
}

QRect FrameConverter::fitSourceSize(QSize const& source, QSize const& target) const
{
    double const sourceWidth = source.width();
    double const sourceHeight = source.height();
    double const targetWidth = target.width();
    double const targetHeight = target.height();
    double w = sourceWidth * targetHeight / sourceHeight;
    if (std::isnan(w) || w > targetWidth)
        w = targetWidth;
    double const h = w * sourceHeight / sourceWidth;
    double const x = (targetWidth - w) / 2;
    double const y = (targetHeight - h) / 2;
    // An empty source has no aspect ratio to keep: nothing is drawn.
    if (!std::isfinite(h) || !std::isfinite(x) || !std::isfinite(y))
        return QRect();
    return QRect(int(std::trunc(x)), int(std::trunc(y)), int(std::trunc(w)), int(std::trunc(h)));
}

FrameDescription FrameConverter::frameDescriptionFromPixelBuffer(PixelBuffer const& buffer) const
{
    FrameDescription description;
    description.buffer = buffer.baseAddress();
    description.width = std::uint64_t(buffer.width());
    description.height = std::uint64_t(buffer.height());
    description.bytesPerRow = buffer.bytesPerRow();
    description.pixelFormatType = buffer.pixelFormat();
    return description;
}

} // namespace camera_extension
