#include "libcore/video/player/playlist_serializer.h"

#include "libcore/settings/types/source_type.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/serialization.h"

#include <QByteArray>
#include <QDataStream>
#include <QDebug>
#include <QIODevice>
#include <QSet>

#include <stdexcept>

namespace core::video::player {
namespace {

constexpr qint8 kWrittenVersion = 2;

QString const kCutShort = QStringLiteral("The playlist file is cut short or unreadable.");

// Every record holds at least its length, the item identifier and the kind.
constexpr qint64 kSmallestRecord = 4 + 4 + 4;
// Skipped records are told one by one only up to here and then counted; a file of nothing else would otherwise
// take longer to log than to read.
constexpr int kLoggedSkips = 10;

// The items of one file, kept apart until all of it has been read.
struct ReadResult
{
    PlayListSerializer::Seconds commonDuration;
    QVector<PlaylistItemDescription> items;
    QSet<qint32> identifiers;
    QSet<qint32> unreadableKinds;
    int skipped = 0;
};

enum class RecordRead
{
    Taken,
    // Whole, but of a kind of the enumeration that this program cannot play: left out, as older programs did.
    Skipped,
    // Cut short, damaged or holding what no writer writes: the whole file is refused.
    Damaged,
};

RecordRead readRecord(QDataStream const& file, QByteArray const& record, qint8 version, ReadResult& result)
{
    QDataStream stream(record);
    stream.setByteOrder(file.byteOrder());
    stream.setVersion(file.version());
    qint32 itemId = -1;
    qint32 type = -1;
    stream >> itemId >> type;
    if (stream.status() != QDataStream::Ok)
        return RecordRead::Damaged;
    // The writer gives every item its own non-negative identifier; anything else would make the list drop items
    // that the file holds.
    if (itemId < 0 || result.identifiers.contains(itemId))
        return RecordRead::Damaged;
    result.identifiers.insert(itemId);
    // A kind outside the enumeration is in no file a program wrote: a damaged kind would otherwise drop its item
    // from a file that reads. The kinds of the enumeration that have no body form are still left out below.
    if (type != qint32(source::info::Type::None) && source::info::typeName(source::info::Type(type)).isEmpty())
        return RecordRead::Damaged;

    // Whether a kind has a body form does not depend on the record, and a throw for every record of a file full of
    // such kinds would cost more than reading it.
    if (result.unreadableKinds.contains(type)) {
        ++result.skipped;
        return RecordRead::Skipped;
    }
    QSharedPointer<source::info::Info> info;
    try {
        info.reset(source::info::deserialize(stream, source::info::Type(type), source::info::VersionStream(version)));
    } catch (std::runtime_error const& e) {
        // The descriptor reader throws both for a kind it has no body form for, reading nothing, and for a body it
        // could not read, failing the stream; only the first is a record that can be left out.
        if (stream.status() != QDataStream::Ok)
            return RecordRead::Damaged;
        result.unreadableKinds.insert(type);
        if (++result.skipped <= kLoggedSkips)
            qDebug() << "Playlist item" << itemId << "of kind" << type << "skipped:" << e.what();
        return RecordRead::Skipped;
    }
    // A body that leaves bytes over was read as something other than what was written.
    if (!stream.atEnd())
        return RecordRead::Damaged;
    if (!info) {
        if (++result.skipped <= kLoggedSkips)
            qDebug() << "Playlist item" << itemId << "has no source and is skipped";
        return RecordRead::Skipped;
    }
    result.items.append(PlaylistItemDescription{itemId, info});
    return RecordRead::Taken;
}

} // namespace

struct PlayListSerializer::Impl
{
    Seconds commonDuration = defaultCommonDuration();
    QVector<PlaylistItemDescription> items;
};

PlayListSerializer::PlayListSerializer() : d(std::make_unique<Impl>()) {}

PlayListSerializer::~PlayListSerializer() = default;

PlayListSerializer::Seconds PlayListSerializer::defaultCommonDuration()
{
    return Seconds(30);
}

PlayListSerializer::Seconds PlayListSerializer::commonDuration() const
{
    return d->commonDuration;
}

void PlayListSerializer::setCommonDuration(Seconds duration)
{
    if (duration.count() <= 0)
        throw std::invalid_argument("Invalid duration.");
    d->commonDuration = duration;
}

QVector<PlaylistItemDescription> PlayListSerializer::items() const
{
    return d->items;
}

void PlayListSerializer::setItems(QVector<PlaylistItemDescription> const& items)
{
    if (items.constData() == d->items.constData())
        return;
    d->items = items;
}

void PlayListSerializer::serialize(QDataStream& stream) const
{
    // Records are made first, so that the count says exactly how many follow: a reader takes a missing record
    // for a file cut short.
    QVector<QByteArray> records;
    records.reserve(d->items.size());
    for (PlaylistItemDescription const& item : d->items) {
        if (!item.info) {
            qDebug() << "Playlist item" << item.itemId << "has no descriptor and is not written";
            continue;
        }
        QByteArray record;
        QDataStream recordStream(&record, QIODevice::WriteOnly);
        try {
            recordStream << qint32(item.itemId) << qint32(item.info->type());
            source::info::serialize(recordStream, item.info.data());
        } catch (std::runtime_error const& e) {
            qDebug() << "Playlist item" << item.itemId << "is not written:" << e.what();
            continue;
        }
        records.append(record);
    }
    stream << kWrittenVersion << qint32(d->commonDuration.count()) << qint32(records.size());
    for (QByteArray const& record : records)
        stream << record;
}

QString PlayListSerializer::deserialize(QDataStream& stream)
{
    // The file is taken whole, so that every count and length in it can be held against the bytes that are really
    // there before anything is read or kept for it.
    QIODevice* const device = stream.device();
    if (device == nullptr || !device->isReadable() || stream.status() != QDataStream::Ok)
        return kCutShort;
    QByteArray const bytes = device->readAll();
    // Larger than one array can hold.
    if (!device->atEnd())
        return kCutShort;

    QDataStream in(bytes);
    in.setByteOrder(stream.byteOrder());
    in.setVersion(stream.version());
    auto const remaining = [&in, &bytes] { return qint64(bytes.size()) - in.device()->pos(); };

    qint8 version = 0;
    in >> version;
    if (in.status() != QDataStream::Ok)
        return kCutShort;
    if (version != 1 && version != 2)
        return QStringLiteral("The playlist file has the unknown format version %1.").arg(int(version));

    qint32 duration = 0;
    qint32 count = 0;
    in >> duration >> count;
    if (in.status() != QDataStream::Ok)
        return kCutShort;
    // A count that the bytes left could not hold is refused before any record is read.
    if (count < 0 || qint64(count) * kSmallestRecord > remaining())
        return kCutShort;

    ReadResult result;
    quint32 const seconds = quint32(duration);
    result.commonDuration = seconds == 0 ? defaultCommonDuration() : Seconds(seconds);
    for (qint32 i = 0; i < count; ++i) {
        quint32 length = 0;
        in >> length;
        // 0xffffffff is a null array, which no writer gives a record.
        if (in.status() != QDataStream::Ok || length == 0xffffffffu || qint64(length) > remaining())
            return kCutShort;
        qint64 const start = in.device()->pos();
        QByteArray const record = QByteArray::fromRawData(bytes.constData() + start, int(length));
        if (readRecord(in, record, version, result) == RecordRead::Damaged)
            return kCutShort;
        in.skipRawData(int(length));
    }
    // Bytes after the records the count names mean a count that does not fit the file.
    if (remaining() != 0)
        return kCutShort;
    if (result.skipped > kLoggedSkips)
        qDebug() << "Playlist file:" << result.skipped << "items skipped in all";

    d->commonDuration = result.commonDuration;
    d->items = result.items;
    return QString();
}

} // namespace core::video::player
