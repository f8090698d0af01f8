#include "libcore/network/web/api/stream_options.h"

#include <QDataStream>

namespace core::network::web::api {

namespace {

template <typename Enum> QDataStream& writeEnum(QDataStream& stream, Enum value)
{
    return stream << static_cast<qint32>(value);
}

template <typename Enum> QDataStream& readEnum(QDataStream& stream, Enum& value)
{
    qint32 number = 0;
    stream >> number;
    value = static_cast<Enum>(number);
    return stream;
}

} // namespace

namespace facebook {

bool operator==(StreamDestination const& left, StreamDestination const& right)
{
    return left.id == right.id && left.name == right.name;
}

bool operator!=(StreamDestination const& left, StreamDestination const& right)
{
    return !(left == right);
}

QDataStream& operator<<(QDataStream& stream, Privacy value)
{
    return writeEnum(stream, value);
}

QDataStream& operator>>(QDataStream& stream, Privacy& value)
{
    return readEnum(stream, value);
}

} // namespace facebook

QDataStream& operator<<(QDataStream& stream, YoutubePrivacy value)
{
    return writeEnum(stream, value);
}

QDataStream& operator>>(QDataStream& stream, YoutubePrivacy& value)
{
    return readEnum(stream, value);
}

QDataStream& operator<<(QDataStream& stream, YoutubeMadeForKids value)
{
    return writeEnum(stream, value);
}

QDataStream& operator>>(QDataStream& stream, YoutubeMadeForKids& value)
{
    return readEnum(stream, value);
}

} // namespace core::network::web::api
