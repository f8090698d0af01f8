#pragma once

#include "core/facade/outputs.h"

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <memory>

namespace core {
class Core;
}

namespace core::facade {

// A streaming service's sign-in and stream summed up in one value; the values are the service wrapper's own.
enum class StreamingServiceStatus : std::int32_t
{
    Idle = 0,
    Requesting = 1, // a sign-in or an ingest lookup is under way
    Connecting = 2,
    Streaming = 3,
    Disconnecting = 4,
};

// The YouTube broadcast's description values; the values are the web API's own.
enum class YoutubePrivacy : std::int32_t
{
    Public = 0,
    Unlisted = 1,
    Private = 2,
};

enum class YoutubeMadeForKids : std::int32_t
{
    NotSpecified = 0,
    MadeForKids = 1,
    NotMadeForKids = 2,
};

// Where a Facebook live video is posted, and who may watch it on the user's own timeline; the values are the web
// API's own.
enum class FacebookDestinationType : std::int32_t
{
    Timeline = 0,
    Group = 1,
    Event = 2,
    Page = 3,
};

enum class FacebookPrivacy : std::int32_t
{
    Public = 0,
    Friends = 1,
    FriendsOfFriends = 2,
    OnlyMe = 3,
};

// One of the user's Facebook groups, events or pages. Equal when both fields are; empty when both are empty.
struct FacebookDestination
{
    QString id;
    QString name;

    bool isEmpty() const { return id.isEmpty() && name.isEmpty(); }
    bool operator==(FacebookDestination const& other) const { return id == other.id && name == other.name; }
    bool operator!=(FacebookDestination const& other) const { return !(*this == other); }
};

using FacebookDestinations = QVector<QPair<FacebookDestinationType, QVector<FacebookDestination>>>;

// One streaming service (YouTube, Facebook or Twitch) as the streaming dialog's rows see it: signing in and out,
// starting and stopping its stream, and the status that sums both up. It stands for the engine's service wrapper,
// which does the work; several rows may show one account, and a row's end stops nothing.
//
// Interface thread only. The Streaming facade owns it.
class StreamingAccount : public QObject
{
    Q_OBJECT

public:
    ~StreamingAccount() override;

    StreamingService service() const;

    bool hasToken() const;
    // Starts the browser sign-in; nothing while a request or the stream is under way.
    void login();
    // Signs out; nothing while the stream is active.
    void clearToken();

    // Streaming is wanted (from activateStream until deactivateStream or a failed lookup).
    bool isStreamActive() const;
    StreamingServiceStatus status() const;
    // Looks the ingest up, lists it with the broadcast and opens its stream; nothing while the stream connects or
    // disconnects or when streaming is wanted already.
    void activateStream();
    void deactivateStream();
    // Milliseconds the stream has been live; 0 without a live stream.
    qint64 durationMs() const;

    // Twitch only: the ingest servers the service knows, name to RTMP address; empty for the other services and
    // while none are known.
    QMap<QString, QString> twitchServers() const;

    // YouTube only: the video categories, id to title, kept for as long as the service object lives; empty until
    // a request succeeded. requestVideoCategories asks again, also while a request is running.
    QMap<QString, QString> videoCategories() const;
    void requestVideoCategories();

signals:
    void tokenStateChanged(bool hasToken);
    void transStateChanged(bool transitioning);
    void streamingStateChanged(bool active);
    void statusChanged(core::facade::StreamingServiceStatus status);
    void videoCategoriesRequestComplete(bool success);

private:
    friend class Streaming;
    class Impl;
    StreamingAccount(core::Core& root, StreamingService service, QObject* parent);
    std::unique_ptr<Impl> d;
};

// The stored description of the YouTube broadcast. A setter given the value held does nothing and signals
// nothing; otherwise it stores the value and signals it, whoever stored it.
class YoutubeDescription : public QObject
{
    Q_OBJECT

public:
    ~YoutubeDescription() override;

    QString title() const;
    void setTitle(QString const& title);
    QString description() const;
    void setDescription(QString const& description);
    YoutubePrivacy privacy() const;
    void setPrivacy(YoutubePrivacy privacy);
    // "-1" for none.
    QString videoCategoryId() const;
    void setVideoCategoryId(QString const& id);
    YoutubeMadeForKids madeForKids() const;
    void setMadeForKids(YoutubeMadeForKids value);
    QString thumbnailFilename() const;
    void setThumbnailFilename(QString const& filename);
    bool isLowLatency() const;
    void setLowLatency(bool on);
    bool isDVREnabled() const;
    void setEnableDVR(bool on);
    bool isEmbeddingAllowed() const;
    void setAllowEmbedding(bool on);

signals:
    void titleChanged(QString const& title);
    void descriptionChanged(QString const& description);
    void privacyChanged(core::facade::YoutubePrivacy privacy);
    void videoCategoryIdChanged(QString const& id);
    void madeForKidsChanged(core::facade::YoutubeMadeForKids value);
    void thumbnailFilenameChanged(QString const& filename);
    void lowLatencyChanged(bool on);
    void enableDVRChanged(bool on);
    void allowEmbeddingChanged(bool on);

private:
    friend class Streaming;
    class Impl;
    YoutubeDescription(core::Core& root, QObject* parent);
    std::unique_ptr<Impl> d;
};

// The stored description of the Facebook live video, with the same setter rule.
class FacebookDescription : public QObject
{
    Q_OBJECT

public:
    ~FacebookDescription() override;

    QString streamTitle() const;
    void setStreamTitle(QString const& title);
    QString streamDescription() const;
    void setStreamDescription(QString const& description);
    FacebookPrivacy privacy() const;
    void setPrivacy(FacebookPrivacy privacy);
    FacebookDestinationType currentDestinationType() const;
    void setCurrentDestinationType(FacebookDestinationType type);
    FacebookDestination currentDestination() const;
    void setCurrentDestination(FacebookDestination const& destination);

signals:
    void streamTitleChanged(QString const& title);
    void descriptionChanged(QString const& description);
    void privacyChanged(core::facade::FacebookPrivacy privacy);
    void destinationTypeChanged(core::facade::FacebookDestinationType type);
    void destinationChanged(core::facade::FacebookDestination const& destination);

private:
    friend class Streaming;
    class Impl;
    FacebookDescription(core::Core& root, QObject* parent);
    std::unique_ptr<Impl> d;
};

// The stored description of the Twitch stream, with the same setter rule.
class TwitchDescription : public QObject
{
    Q_OBJECT

public:
    ~TwitchDescription() override;

    QString title() const;
    void setTitle(QString const& title);
    QString game() const;
    void setGame(QString const& game);
    QString serverName() const;
    QString serverUrl() const;
    void setServer(QString const& name, QString const& url);

signals:
    void titleChanged(QString const& title);
    void gameChanged(QString const& game);
    void serverChanged(QString const& name, QString const& url);

private:
    friend class Streaming;
    class Impl;
    TwitchDescription(core::Core& root, QObject* parent);
    std::unique_ptr<Impl> d;
};

// The interface's way to the streaming services: their accounts, the stored stream descriptions, and the web
// service's requests that the description editors make. The services' tokens stay in the engine: a request takes
// the stored token itself, and twitchAccountKey tells accounts apart without giving the token away.
//
// Each request answers a ticket, 0 when the web client refuses it now (nothing is sent, no signal follows);
// otherwise its signal carries the ticket once, with the web API's error code (0 for none) and what the answer
// held, checked whole. Several requests may be under way at once.
//
// Interface thread only. The engine root outlives it.
class Streaming : public QObject
{
    Q_OBJECT

public:
    explicit Streaming(core::Core& root, QObject* parent = nullptr);
    ~Streaming() override;

    // In the order the lists show them: Facebook, YouTube, Twitch.
    QVector<StreamingAccount*> accounts() const;
    StreamingAccount& account(StreamingService service) const;

    YoutubeDescription& youtube() const;
    FacebookDescription& facebook() const;
    TwitchDescription& twitch() const;

    // The user's groups, events and pages, in that order, each without entries of an empty id.
    int requestFacebookDestinations();
    // Game names matching a part of a name, in answer order, empty names left out.
    int requestTwitchGames(QString const& namePart);
    // Twitch's ingest servers, name to RTMP address.
    int requestTwitchServers();

    // Equal for equal Twitch tokens and different otherwise (an empty token included); not the token.
    QByteArray twitchAccountKey() const;

signals:
    void facebookDestinationsReceived(int ticket, int error, core::facade::FacebookDestinations const& destinations);
    void twitchGamesReceived(int ticket, int error, QString const& namePart, QStringList const& games);
    void twitchServersReceived(int ticket, int error, QMap<QString, QString> const& servers);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade

Q_DECLARE_METATYPE(core::facade::StreamingServiceStatus)
Q_DECLARE_METATYPE(core::facade::YoutubePrivacy)
Q_DECLARE_METATYPE(core::facade::YoutubeMadeForKids)
Q_DECLARE_METATYPE(core::facade::FacebookDestinationType)
Q_DECLARE_METATYPE(core::facade::FacebookPrivacy)
Q_DECLARE_METATYPE(core::facade::FacebookDestination)
