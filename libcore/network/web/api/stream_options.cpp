/*
 * Converts the streaming options between their enumerations, the web API's words and the numbers
 * kept in a QDataStream. The stream operators all go through writeEnum() and readEnum(), so the
 * stored format is decided in one place. Reading forgives bad numbers, while the conversions to
 * web words throw on them.
 */
#include "libcore/network/web/api/stream_options.h"

#include <QDataStream>

#include <stdexcept>

namespace core::network::web::api {

namespace {

template <typename Enum> QDataStream& writeEnum(QDataStream& stream, Enum value)
{
    // Always four bytes, which readEnum() counts on. The number itself is stored, so renumbering
    // an enumerator changes the meaning of values already saved.
    return stream << static_cast<qint32>(value);
}

// A stored number the enumeration does not have (a damaged or newer store) reads as its first value, which is
// also what a failed read leaves.
template <typename Enum> QDataStream& readEnum(QDataStream& stream, Enum& value, Enum last)
{
    qint32 number = 0;
    stream >> number;
    // With last = 2, a stored 2 is kept, while 3 and -1 become 0. The stream keeps its first error
    // until it is reset, so after one failed read the values read here afterwards become 0 too.
    if (stream.status() != QDataStream::Ok || number < 0 || number > static_cast<qint32>(last))
        number = 0;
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

QString destinationToWebApiValue(StreamDestinationType type)
{
    // No default case, so a compiler can warn about an enumerator without a word; only a number
    // cast from outside the table gets past the switch.
    switch (type) {
    case StreamDestinationType::Timeline:
        return QString();
    case StreamDestinationType::Groups:
        return QStringLiteral("groups");
    case StreamDestinationType::Events:
        return QStringLiteral("events");
    case StreamDestinationType::Accounts:
        return QStringLiteral("accounts");
    }
    throw std::logic_error("Unknown destination type");
}

QString privacyToWebApiValue(Privacy privacy)
{
    switch (privacy) {
    case Privacy::Everyone:
        return QStringLiteral("EVERYONE");
    case Privacy::AllFriends:
        return QStringLiteral("ALL_FRIENDS");
    case Privacy::FriendsOfFriends:
        return QStringLiteral("FRIENDS_OF_FRIENDS");
    case Privacy::Self:
        return QStringLiteral("SELF");
    }
    throw std::logic_error("Unknown privacy type");
}

QDataStream& operator<<(QDataStream& stream, Privacy value)
{
    return writeEnum(stream, value);
}

QDataStream& operator>>(QDataStream& stream, Privacy& value)
{
    // The last argument must be the highest enumerator: one added after it would be written
    // correctly but read back as the first value.
    return readEnum(stream, value, Privacy::Self);
}

} // namespace facebook

QDataStream& operator<<(QDataStream& stream, YoutubePrivacy value)
{
    return writeEnum(stream, value);
}

QDataStream& operator>>(QDataStream& stream, YoutubePrivacy& value)
{
    return readEnum(stream, value, YoutubePrivacy::Private);
}

QDataStream& operator<<(QDataStream& stream, YoutubeMadeForKids value)
{
    return writeEnum(stream, value);
}

QDataStream& operator>>(QDataStream& stream, YoutubeMadeForKids& value)
{
    return readEnum(stream, value, YoutubeMadeForKids::NotMadeForKids);
}

} // namespace core::network::web::api
