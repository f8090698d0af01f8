#pragma once

#include <QImage>
#include <QtGlobal>

class QByteArray;
class QImageReader;

namespace core::video::effects {

// The picture of an effect package, unless it is larger than maxPixels: the size in the header is checked before
// any pixel memory is taken (a few bytes of a header could otherwise have the decoder allocate gigabytes on the
// video thread), and the decoded size again after. Null when it is larger or does not decode.
QImage readPictureWithin(QImageReader& reader, qint64 maxPixels);
QImage decodePictureWithin(QByteArray const& bytes, qint64 maxPixels);

} // namespace core::video::effects
