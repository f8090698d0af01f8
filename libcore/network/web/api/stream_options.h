#pragma once

#include <QMetaType>
#include <QString>

class QDataStream;

// What a stream request to Facebook or YouTube asks for, with the web API's words for it; the streaming settings
// keep these values and the stream commands send them.
namespace core::network::web::api {

namespace facebook {

// Who may watch a timeline broadcast.
enum class Privacy : int
{
    Everyone = 0,         // "EVERYONE"
    AllFriends = 1,       // "ALL_FRIENDS"
    FriendsOfFriends = 2, // "FRIENDS_OF_FRIENDS"
    Self = 3,             // "SELF"
};

// Where a broadcast is posted.
enum class StreamDestinationType : int
{
    Timeline = 0, // the user's own timeline: no web word
    Groups = 1,   // "groups"
    Events = 2,   // "events"
    Accounts = 3, // "accounts": a page the user manages
};

// A group, event or page: its identifier (sent as "page_id") and the name shown to the user.
struct StreamDestination
{
    QString id;
    QString name;
};

// Both texts compared case-sensitively.
bool operator==(StreamDestination const& left, StreamDestination const& right);
bool operator!=(StreamDestination const& left, StreamDestination const& right);

// The web words above; Timeline gives a null string. std::logic_error for a number outside the table.
QString destinationToWebApiValue(StreamDestinationType type);
QString privacyToWebApiValue(Privacy privacy);

// Stored as a 32-bit integer; a number outside 0 to 3, or a failed read, reads as Everyone.
QDataStream& operator<<(QDataStream& stream, Privacy value);
QDataStream& operator>>(QDataStream& stream, Privacy& value);

} // namespace facebook

// The visibility of a YouTube broadcast.
enum class YoutubePrivacy : int
{
    Public = 0,   // "public"
    Unlisted = 1, // "unlisted"
    Private = 2,  // "private"
};

// Whether a YouTube broadcast is made for children: NotSpecified leaves the question to the channel's default.
enum class YoutubeMadeForKids : int
{
    NotSpecified = 0,
    MadeForKids = 1,
    NotMadeForKids = 2,
};

// Stored as 32-bit integers; a number outside 0 to 2, or a failed read, reads as 0.
QDataStream& operator<<(QDataStream& stream, YoutubePrivacy value);
QDataStream& operator>>(QDataStream& stream, YoutubePrivacy& value);
QDataStream& operator<<(QDataStream& stream, YoutubeMadeForKids value);
QDataStream& operator>>(QDataStream& stream, YoutubeMadeForKids& value);

// What a Facebook stream request asks for, filled from the Facebook streaming settings.
struct StreamParams
{
    facebook::StreamDestinationType destinationType = facebook::StreamDestinationType::Timeline;
    facebook::Privacy privacy = facebook::Privacy::Everyone;
    facebook::StreamDestination destination;
    QString title;
    QString description;
};

} // namespace core::network::web::api

Q_DECLARE_METATYPE(core::network::web::api::facebook::Privacy)
Q_DECLARE_METATYPE(core::network::web::api::facebook::StreamDestinationType)
Q_DECLARE_METATYPE(core::network::web::api::facebook::StreamDestination)
Q_DECLARE_METATYPE(core::network::web::api::YoutubePrivacy)
Q_DECLARE_METATYPE(core::network::web::api::YoutubeMadeForKids)
