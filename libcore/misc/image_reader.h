#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace core::misc {

// Image decoding with the orientation an image stores applied. An empty format name lets the reader find the
// format from the content. Failures are logged and give a null image.
class ImageReader
{
public:
    static QImage loadFromData(QByteArray const& data, QByteArray const& format = QByteArray());
    static QImage loadFromPath(QString const& path, QByteArray const& format = QByteArray());
};

// Copies the pixels of one 32-bit image into another of possibly other size, row by row, without converting:
// both are taken to hold 4 bytes per pixel. Target pixels outside the copied part keep their values. Never
// reads or writes past either image's rows.
void qimageARGBDataMemcpy(QImage& target, QImage const& source);

} // namespace core::misc
