#include "libcore/video/effects/vze/effect_pictures.h"

#include "libcore/video/effects/effect_picture.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace core::video::effects::vze {

QImage decodePicture(QByteArray const& bytes, std::int64_t pixelBudget)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size comes from the header alone, before any pixel memory is taken.
    QSize const size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return QImage();
    std::int64_t const limit = pixelBudget >= 0 ? std::min(pixelBudget, MaxPicturePixels) : MaxPicturePixels;
    return readPictureWithin(reader, limit);
}

} // namespace core::video::effects::vze
