/*
 * Decodes pictures under a pixel limit; the byte-array form wraps its data in a buffer and uses
 * the reader form.
 */
#include "libcore/video/effects/effect_picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace core::video::effects {

namespace {

bool within(QSize const& size, qint64 maxPixels)
{
    // Widened before multiplying, since 65536 x 65536 overflows a 32-bit int.
    return qint64(size.width()) * size.height() <= maxPixels;
}

} // namespace

QImage readPictureWithin(QImageReader& reader, qint64 maxPixels)
{
    QSize const claimed = reader.size();
    // A format that reports no size gives an invalid one; then only the check after decoding
    // applies.
    if (claimed.isValid() && !within(claimed, maxPixels))
        return QImage();
    QImage picture = reader.read();
    if (!picture.isNull() && !within(picture.size(), maxPixels))
        return QImage();
    return picture;
}

QImage decodePictureWithin(QByteArray const& bytes, qint64 maxPixels)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readPictureWithin(reader, maxPixels);
}

} // namespace core::video::effects
