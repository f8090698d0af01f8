#include "libcore/video/player/playlist_serializer.h"

#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/serialization.h"

#include <QByteArray>
#include <QDataStream>
#include <QDebug>

#include <optional>
#include <stdexcept>

namespace core::video::player {
namespace {

constexpr qint8 kWrittenVersion = 2;

QString const kCutShort = QStringLiteral("The playlist file is cut short or unreadable.");

// The items of one file, kept apart until all of it has been read.
struct ReadResult
{
    PlayListSerializer::Seconds commonDuration;
    QVector<PlaylistItemDescription> items;
};

// One record's descriptor, or none when the record holds nothing that can be played.
std::optional<PlaylistItemDescription> readRecord(QByteArray const& record, qint8 version)
{
    QDataStream stream(record);
    qint32 itemId = -1;
    qint32 type = -1;
    stream >> itemId;
    if (stream.status() != QDataStream::Ok)
        itemId = -1;
    stream >> type;
    if (stream.status() != QDataStream::Ok)
        type = -1;
    try {
        QSharedPointer<source::info::Info> info(
            source::info::deserialize(stream, source::info::Type(type), source::info::VersionStream(version)));
        if (!info)
            return std::nullopt;
        return PlaylistItemDescription{itemId, info};
    } catch (std::runtime_error const& e) {
        qDebug() << "Playlist item" << itemId << "of kind" << type << "skipped:" << e.what();
        return std::nullopt;
    }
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
    qint8 version = 0;
    stream >> version;
    if (stream.status() != QDataStream::Ok)
        return kCutShort;
    if (version != 1 && version != 2)
        return QStringLiteral("The playlist file has the unknown format version %1.").arg(int(version));

    qint32 duration = 0;
    qint32 count = 0;
    stream >> duration >> count;
    if (stream.status() != QDataStream::Ok)
        return kCutShort;

    ReadResult result;
    quint32 const seconds = quint32(duration);
    result.commonDuration = seconds == 0 ? defaultCommonDuration() : Seconds(seconds);
    // The count comes from the file: nothing is reserved for it, and a count larger than the records that
    // follow ends as a file cut short.
    for (qint32 i = 0; i < count; ++i) {
        QByteArray record;
        stream >> record;
        if (stream.status() != QDataStream::Ok)
            return kCutShort;
        if (auto item = readRecord(record, version))
            result.items.append(*item);
    }

    d->commonDuration = result.commonDuration;
    d->items = result.items;
    return QString();
}

} // namespace core::video::player
