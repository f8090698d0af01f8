#pragma once

#include <QMetaType>
#include <QString>

class QDataStream;

// The web API's names for what a stream request to Facebook or YouTube asks for, as far as the streaming
// settings keep them; the stream requests of the web service client will send them.
namespace core::network::web::api {

namespace facebook {

// Who may watch the stream; the web API calls them "EVERYONE", "ALL_FRIENDS", "FRIENDS_OF_FRIENDS" and "SELF".
enum class Privacy : int
{
    Everyone = 0,
    AllFriends = 1,
    FriendsOfFriends = 2,
    Self = 3,
};

// Where the stream goes: the user's own page, a group, an event or another account.
enum class StreamDestinationType : int
{
    MyPage = 0,
    Group = 1,
    Event = 2,
    Account = 3,
};

struct StreamDestination
{
    QString id;
    QString name;
};

// Both texts compared case-sensitively.
bool operator==(StreamDestination const& left, StreamDestination const& right);
bool operator!=(StreamDestination const& left, StreamDestination const& right);

// Stored as a 32-bit integer.
QDataStream& operator<<(QDataStream& stream, Privacy value);
QDataStream& operator>>(QDataStream& stream, Privacy& value);

} // namespace facebook

// 0 public, 1 unlisted, 2 private; other numbers send no visibility at all.
enum class YoutubePrivacy : int
{
    Public = 0,
    Unlisted = 1,
    Private = 2,
};

// 0 leaves the question open, 1 says yes, any other number says no.
enum class YoutubeMadeForKids : int
{
    NotStated = 0,
    Yes = 1,
    No = 2,
};

// Stored as 32-bit integers.
QDataStream& operator<<(QDataStream& stream, YoutubePrivacy value);
QDataStream& operator>>(QDataStream& stream, YoutubePrivacy& value);
QDataStream& operator<<(QDataStream& stream, YoutubeMadeForKids value);
QDataStream& operator>>(QDataStream& stream, YoutubeMadeForKids& value);

} // namespace core::network::web::api

Q_DECLARE_METATYPE(core::network::web::api::facebook::Privacy)
Q_DECLARE_METATYPE(core::network::web::api::facebook::StreamDestinationType)
Q_DECLARE_METATYPE(core::network::web::api::facebook::StreamDestination)
Q_DECLARE_METATYPE(core::network::web::api::YoutubePrivacy)
Q_DECLARE_METATYPE(core::network::web::api::YoutubeMadeForKids)
