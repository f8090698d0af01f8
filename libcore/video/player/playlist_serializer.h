#pragma once

#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <chrono>
#include <cstdint>
#include <memory>

class QDataStream;

namespace core::video::source::info {
class Info;
}

namespace core::video::player {

// One item of a playlist file.
struct PlaylistItemDescription
{
    int itemId = -1;
    // Null when absent.
    QSharedPointer<source::info::Info> info;
};

// The playlist file (".mpl4"): a version byte, the common duration, the item count and one length-prefixed record
// per item holding its identifier, its kind and the descriptor's own stream form.
class PlayListSerializer
{
public:
    using Seconds = std::chrono::duration<std::int64_t>;

    PlayListSerializer();
    ~PlayListSerializer();
    PlayListSerializer(PlayListSerializer const&) = delete;
    PlayListSerializer& operator=(PlayListSerializer const&) = delete;

    static Seconds defaultCommonDuration();

    Seconds commonDuration() const;
    // Throws std::invalid_argument ("Invalid duration.") for 0 or less.
    void setCommonDuration(Seconds duration);

    QVector<PlaylistItemDescription> items() const;
    void setItems(QVector<PlaylistItemDescription> const& items);

    // Items whose descriptor has no stream form are left out, and the count says only what follows.
    void serialize(QDataStream& stream) const;
    // Reads the rest of the stream's device whole and checks all of it before replacing anything: a file of an
    // unknown version, cut short, with counts or lengths its bytes cannot hold, a record that does not read back
    // exactly, a negative or repeated identifier, a kind outside the enumeration, or bytes after the last record is
    // refused, and the duration and items stay as they were. Returns why it was refused, empty on success. Records
    // that read whole but are of a kind of the enumeration that has no readable body (or no source at all) are
    // skipped.
    QString deserialize(QDataStream& stream);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::player
