#include "libcore/misc/image_reader.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/svg_guard.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTextStream>

#include <algorithm>
#include <cstring>
#include <optional>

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

// An SVG picture is read whole to be guarded: a drawing of more than this is no picture.
constexpr qint64 maxSvgPictureSize = qint64(16) << 20;

bool isSvg(QImageReader& reader)
{
    return reader.format().startsWith("svg");
}

// Qt's SVG picture format renders with a renderer that opens every file an SVG names, and pictures come from effect
// packages and files from anywhere: an SVG is decoded only in its guarded form.
QImage readGuardedSvg(QByteArray const& data, QByteArray const& format, QString* error)
{
    QString why;
    std::optional<QByteArray> const safe = safeSvgData(data, &why);
    if (!safe) {
        *error = QStringLiteral("the SVG picture can not be used: ") + why;
        return QImage();
    }
    QBuffer buffer;
    buffer.setData(*safe);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return read(reader, error);
}

} // namespace

QImage ImageReader::loadFromData(QByteArray const& data, QByteArray const& format)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    QString error;
    QImage const image = isSvg(reader) ? readGuardedSvg(data, reader.format(), &error) : read(reader, &error);
    if (image.isNull())
        P7::LogWrapper(P7::Error, vz::log::Channel::Media, __LINE__, __FILE__, __func__).textStream()
            << "An error occurred when loading image data from byte array. " << error;
    return image;
}

QImage ImageReader::loadFromPath(QString const& path, QByteArray const& format)
{
    QImageReader reader(path, format);
    QString error;
    QImage image;
    if (!isSvg(reader))
        image = read(reader, &error);
    else if (reader.device()->size() > maxSvgPictureSize || !reader.device()->seek(0))
        error = QStringLiteral("the SVG picture is larger than %1 bytes").arg(maxSvgPictureSize);
    else
        image = readGuardedSvg(reader.device()->readAll(), reader.format(), &error);
    if (image.isNull())
        P7::LogWrapper(P7::Error, vz::log::Channel::Media, __LINE__, __FILE__, __func__).textStream()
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
