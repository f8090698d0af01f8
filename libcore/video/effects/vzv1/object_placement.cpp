#include "libcore/video/effects/vzv1/object_placement.h"

#include "libcore/misc/image_reader.h"
#include "libcore/video/effects/dragged_area.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>

namespace core::video::effects::vzv1 {

namespace {

// Effect frames are made for a 640-pixel canvas; a picture that claims far more is damaged or hostile, and decoding
// it would take gigabytes on the video thread.
constexpr qint64 maxFramePixels = qint64(4096) * 4096;

} // namespace

QImage decodeEffectImage(QByteArray const& bytes)
{
    if (bytes.isEmpty())
        return QImage();
    {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QImageReader probe(&buffer);
        QSize const size = probe.size();
        if (size.isValid() && qint64(size.width()) * size.height() > maxFramePixels)
            return QImage();
    }
    return core::misc::ImageReader::loadFromData(bytes);
}

void applyAspectRule(DraggedArea& area, QSize const& frameSize, QSize const& imageSize, double referenceWidth)
{
    if (frameSize.isEmpty() || imageSize.isEmpty() || referenceWidth <= 0)
        return;
    double const frameAspect = double(frameSize.width()) / frameSize.height();
    double const imageAspect = double(imageSize.width()) / imageSize.height();
    double const relativeWidth = imageSize.width() / referenceWidth;
    QSizeF const wanted(relativeWidth, frameAspect * relativeWidth / imageAspect);
    // Compared with the area's own proportions, not with the frame's: an image of the frame's proportions still
    // needs an area of equal fractions, which the placement from pixels does not give on a frame that is not
    // square.
    QSizeF const current = area.size();
    if (current.height() > 0) {
        double const currentAspect = current.width() / current.height();
        double const wantedAspect = wanted.width() / wanted.height();
        if (std::abs(currentAspect - wantedAspect) < 0.001 * wantedAspect)
            return;
    }
    area.updateAspectRatio(wanted);
}

} // namespace core::video::effects::vzv1
