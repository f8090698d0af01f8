/*
 * Turns the fixed-size header of a container into a description. The path variant limits the file
 * size, reads the whole file and passes it to the data variant, which deciphers a copy of the
 * header, checks signature, version and type, and only then takes texts, date and thumbnail.
 * Rejected input leaves as an exception, so a caller gets no half-filled result.
 */
#include "libcore/video/effects/vze/info.h"

#include "libcore/misc/simple_ciphers.h"
#include "libcore/video/effects/vze/build_values.h"
#include "libcore/video/effects/vze/reader.h"
#include "libcore/video/effects/vze/reader_p.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <cstring>
#include <stdexcept>

namespace core::video::effects::vze {

namespace {

// The key is a setting of the build: 13 ASCII characters.
constexpr char Key[] = VZ_VZE_KEY;
// sizeof counts the terminating zero, hence 14 for 13 characters.
static_assert(sizeof(Key) == 14, "VZ_VZE_KEY must be 13 characters");

// Bytes 20 to 1607 are ciphered: name, type, category and author. Signature, version, thumbnail
// position and creation time lie outside and are read as stored.
constexpr int CipheredOffset = 20;
constexpr int CipheredSize = 1588;

constexpr int NameOffset = 20;
constexpr int NameSize = 528;
constexpr int TypeOffset = 548;
constexpr int CategoryOffset = 556;
constexpr int CategorySize = 522;
constexpr int AuthorOffset = 1078;
constexpr int AuthorSize = 530;
constexpr int ThumbnailOffsetOffset = 1608;
constexpr int ThumbnailLengthOffset = 1612;
constexpr int CreationTimeOffset = 1624;

constexpr int ThumbnailSide = 75;
// A picture that claims more pixels than this is not decoded: a few bytes of header could otherwise make the
// reader take gigabytes.
constexpr qint64 MaxThumbnailPixels = 4096 * 4096;

QImage decodeThumbnail(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize const size = reader.size();
    // Widening before the multiplication matters: 65536 x 65536 does not fit in 32 bits and could
    // slip under the limit.
    if (!size.isValid() || static_cast<qint64>(size.width()) * size.height() > MaxThumbnailPixels)
        return QImage();
    QImage const image = reader.read();
    if (image.isNull())
        return image;
    // The longer side becomes 75: a 640 x 480 picture ends as 75 x 56.
    return image.scaled(ThumbnailSide, ThumbnailSide, Qt::KeepAspectRatio, Qt::FastTransformation);
}

// "dd.MM.yyyy" in local time, spelt out by hand: QDateTime's formatting goes through the system locale, whose first
// use on several threads at once can give an empty text, and descriptions are made on the catalogue's pool.
QString dateText(quint32 secondsSince1970)
{
    // The local day can differ from the UTC day: 0 seconds gives 31.12.1969 where local time was
    // behind UTC.
    QDate const date = QDateTime::fromSecsSinceEpoch(secondsSince1970, Qt::UTC).toLocalTime().date();
    return QStringLiteral("%1.%2.%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

} // namespace

EngineType vzeEffectTypeToEngineType(Type type)
{
    switch (type) {
    case ObjectEffect:
        return EngineType::Object;
    case FaceEffect:
        return EngineType::Face;
    }
    // Reached because the type is cast from a raw file value, which need not be one of the
    // enumerators.
    throw std::runtime_error("Unsupported vze effect type.");
}

Info generateInfoByEffectData(QByteArray const& data, bool skipThumbnail)
{
    if (data.size() < HeaderSize)
        throw std::runtime_error("Corrupted file.");
    // Deciphering works in place on this copy, so the caller's data stays as it was. The size
    // check above guarantees that every header offset lies inside it.
    QByteArray header = data.left(HeaderSize);
    char* const raw = header.data();
    core::misc::decryptSimple(raw + CipheredOffset, CipheredSize, raw + CipheredOffset, Key);

    if (std::memcmp(raw, "VZE-", 4) != 0 || std::memcmp(raw + 4, "VZ\0\0", 4) != 0)
        throw std::runtime_error("Failed signature verification.");
    auto const version = qFromLittleEndian<qint32>(raw + 8);
    if (version < 100 || version > 200)
        throw std::runtime_error("Unsupported vze effect version.");
    auto const type = static_cast<Type>(qFromLittleEndian<qint32>(raw + TypeOffset));

    Info info;
    info.type = vzeEffectTypeToEngineType(type);
    info.name = utf16Text(raw + NameOffset, NameSize);
    info.author = utf16Text(raw + AuthorOffset, AuthorSize);
    info.category = utf16Text(raw + CategoryOffset, CategorySize);
    auto const created = qFromLittleEndian<quint32>(raw + CreationTimeOffset);
    info.date = dateText(created);

    if (!skipThumbnail) {
        auto const offset = qFromLittleEndian<quint32>(raw + ThumbnailOffsetOffset);
        auto const length = qFromLittleEndian<quint32>(raw + ThumbnailLengthOffset);
        // Subtracting avoids a wrapping sum: with 5000 bytes, offset 4000 and length 4294967295,
        // the sum would wrap to 3999 and pass, while here the length is compared with 1000. It
        // also keeps both values in int range for the casts below.
        if (offset > static_cast<quint32>(data.size()) || length > static_cast<quint32>(data.size()) - offset)
            throw std::runtime_error("Corrupted file.");
        info.thumbnail = decodeThumbnail(data.mid(static_cast<int>(offset), static_cast<int>(length)));
    }
    return info;
}

Info generateInfoByEffectPath(QString const& path, bool skipThumbnail)
{
    QFile file;
    openRegularFile(file, path);
    // Checked before reading, so an oversized file costs no memory.
    if (file.size() > MaxContainerSize)
        throw std::runtime_error("Corrupted file.");
    QByteArray data;
    readData(&file, data, file.size());
    return generateInfoByEffectData(data, skipThumbnail);
}

} // namespace core::video::effects::vze
