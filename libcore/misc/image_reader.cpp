#include "libcore/misc/image_reader.h"

#include "libcore/log/log_wrapper.h"

#include <QBuffer>
#include <QImageReader>
#include <QTextStream>

#include <algorithm>
#include <cstring>

namespace core::misc {

namespace {

QImage read(QImageReader& reader, QString* error)
{
    reader.setAutoTransform(true);
    QImage image;
    if (!reader.read(&image)) {
        *error = reader.errorString();
        return QImage();
    }
    return image;
}

} // namespace

QImage ImageReader::loadFromData(QByteArray const& data, QByteArray const& format)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    QString error;
    QImage image = read(reader, &error);
    if (image.isNull())
        P7::LogWrapper(P7::Error, QString(), __LINE__, __FILE__, __func__).textStream()
            << "An error occurred when loading image data from byte array. " << error;
    return image;
}

QImage ImageReader::loadFromPath(QString const& path, QByteArray const& format)
{
    QImageReader reader(path, format);
    QString error;
    QImage image = read(reader, &error);
    if (image.isNull())
        P7::LogWrapper(P7::Error, QString(), __LINE__, __FILE__, __func__).textStream()
            << "An error occurred when loading image data from file: " << path << " Error: " << error;
    return image;
}

void qimageARGBDataMemcpy(QImage& target, QImage const& source)
{
    if (target.isNull() || source.isNull())
        return;
    if (target.size() == source.size() && target.sizeInBytes() == source.sizeInBytes()) {
        std::memcpy(target.bits(), source.constBits(), static_cast<std::size_t>(source.sizeInBytes()));
        return;
    }
    int const rows = std::min(target.height(), source.height());
    qsizetype const rowBytes = std::min<qsizetype>(
        {qsizetype(4) * std::min(target.width(), source.width()), target.bytesPerLine(), source.bytesPerLine()});
    // bits() detaches the target once, so an image sharing its data with the target keeps its pixels.
    uchar* const targetBits = target.bits();
    qsizetype const targetStride = target.bytesPerLine();
    for (int y = 0; y < rows; ++y)
        std::memcpy(targetBits + y * targetStride, source.constScanLine(y), static_cast<std::size_t>(rowBytes));
}

} // namespace core::misc
