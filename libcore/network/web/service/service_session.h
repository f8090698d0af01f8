#pragma once

// The part of an ingest lookup that the three services share: the service token kept in step with the RTMP
// settings, the token request, the sign-in page in the browser, the wait for the push notification that ends it,
// and the handling of a failed lookup. Each service's private part derives from it and adds its own lookup.
// Internal to this folder.

#include "libcore/log/log_wrapper.h"
#include "libcore/network/web/api/base_command.h"
#include "libcore/network/web/service/base_rtmp_server_info.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

namespace core::settings {
class Rtmp;
}

namespace core::network::web::api {
class GetStreamingTokensCommand;
}

namespace core::network::web::service::detail {

// What tells the services apart in the shared part.
struct ServiceProfile
{
    QString serviceId;   // the web API's and the push notification's name: "youtube"
    QString displayName; // the name of the server entry
    QString guid;        // the uid of the server entry
    vz::log::Channel logModule = vz::log::Channel::WebApi;
    // YouTube and Facebook begin their lines with a tag ("[ YOUTUBE ] ") and log progress at Debug; Twitch logs
    // plain lines, its progress and its lookup failures at Trace.
    QString logTag;
    QString logServiceWord; // "Youtube" in "Get Youtube server info error: "
    bool plainLog = false;
    // The error type of a refused token request.
    Error::Type refusedTokenType = Error::TokenRequestFailed;
    // Twitch stores a token from the token answer only when it differs from the one held.
    bool storeOnlyChangedToken = false;
    // The web API's status for an error of this service (youtube_error, facebook_error, twitch_error).
    core::network::web::api::Error ownServiceError = core::network::web::api::YoutubeError;
    QString (core::settings::Rtmp::*tokenGetter)() const = nullptr;
    void (core::settings::Rtmp::*tokenSetter)(QString const&) = nullptr;
    void (core::settings::Rtmp::*tokenChangedSignal)() = nullptr;
    // The sign-in page template, with "%1" for the login token.
    QString (*signInPage)() = nullptr;
};

// Lock order and threads: none; UI thread only, like the web API client and the push client it uses.
class ServiceSession : public QObject
{
    Q_OBJECT

public:
    // host may be null (Facebook and Twitch get theirs with the first start operation).
    ServiceSession(BaseRtmpServerInfo* owner, ServiceProfile profile, IServiceHost* host);
    ~ServiceSession() override;

    ServiceProfile const& profile() const { return m_profile; }
    BaseRtmpServerInfo* owner() const { return m_owner; }

    bool hasToken() const { return !token.isEmpty(); }
    // Forgets the token here and in the settings. With onlyWhenHeld, an empty token leaves everything as it is.
    void clearToken(bool onlyWhenHeld);

    // Asks the web API for the tokens of a browser sign-in.
    void getStreamingTokens();
    // Stops waiting for the push notification of a sign-in.
    void dropNotification();

    // Hands the command to the web API client of the host. A command that cannot be sent (no host, no client,
    // or the client refused it) is deleted later and false comes back; the caller reports the failure.
    bool push(core::network::web::api::BaseCommand* command);

    // Stores the error and emits finished() from the next turn of the event loop, so that a caller that connects
    // after starting still sees it, as it would for an answer.
    void finishLater(Error const& error);
    // Stores the error (or clears it for None) and emits finished() now.
    void finish(Error const& error);

    // A lookup answered with an error: the table shared by the three services. error_token starts a new sign-in
    // and finishes nothing; every other error finishes with its type.
    void handleLookupFailure(core::network::web::api::BaseServiceCommand const& command);
    // A lookup answer the program cannot use (no ingest address, no stream key, an address that is not RTMP).
    void rejectLookupAnswer(char const* what);

    // The successful answer: builds the entry from the fixed uid and name, stores it and finishes.
    void finishLookup(QString const& url, QString const& streamKey);

    // Whether an answer's ingest address and stream key are fit to be published to: an RTMP address with a host,
    // and texts without blanks or control characters (librtmp would read those as options of the link).
    static bool isUsableIngestUrl(QString const& url);
    static bool isUsableStreamKey(QString const& key);

    P7::TraceLevel progressLevel() const { return m_profile.plainLog ? P7::Trace : P7::Debug; }

    IServiceHost* host = nullptr;
    QString loginToken;
    QString token;

protected:
    // The push notification of the sign-in arrived: the service goes on from there.
    virtual void onSignInCompleted() = 0;

private:
    void onTokenChanged();
    void onGetStreamingTokensCompleted(core::network::web::api::GetStreamingTokensCommand* command);
    void redirectToBrowser();
    void onNotificationReceived(QString const& service);

    ServiceProfile const m_profile;
    BaseRtmpServerInfo* const m_owner;
    QMetaObject::Connection m_notification;
};

} // namespace core::network::web::service::detail
