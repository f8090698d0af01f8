#include "libcore/network/web/service/service_session.h"

#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/get_streaming_tokens_command.h"
#include "libcore/network/web/notification/client.h"
#include "libcore/network/web/service/i_service_host.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/settings.h"

#include <QDesktopServices>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

namespace core::network::web::service::detail {

namespace api = core::network::web::api;

namespace {

core::settings::Rtmp* rtmpSettings()
{
    return core::settings::globalSettings()->rtmp();
}

bool hasBlankOrControl(QString const& text)
{
    for (QChar const c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    }
    return false;
}

} // namespace

ServiceSession::ServiceSession(BaseRtmpServerInfo* owner, ServiceProfile profile, IServiceHost* root)
    : host(root), m_profile(std::move(profile)), m_owner(owner)
{
    core::settings::Rtmp* const settings = rtmpSettings();
    token = (settings->*m_profile.tokenGetter)();
    connect(settings, m_profile.tokenChangedSignal, this, &ServiceSession::onTokenChanged);
}

ServiceSession::~ServiceSession() = default;

void ServiceSession::onTokenChanged()
{
    // Every object of a service follows the token that any one of them stores.
    token = (rtmpSettings()->*m_profile.tokenGetter)();
    emit m_owner->tokenChanged();
}

void ServiceSession::clearToken(bool onlyWhenHeld)
{
    if (onlyWhenHeld && token.isEmpty())
        return;
    token.clear();
    (rtmpSettings()->*m_profile.tokenSetter)(QString());
    emit m_owner->tokenChanged();
}

bool ServiceSession::push(api::BaseCommand* command)
{
    api::Client* const client = host ? host->webClient() : nullptr;
    if (client && client->pushCommand(command))
        return true;
    VZ_LOG(P7::Error, m_profile.logModule) << m_profile.logTag << "The web API client did not take the request";
    command->deleteLater();
    return false;
}

void ServiceSession::finishLater(Error const& error)
{
    m_owner->setError(error);
    // Queued on this object: nothing comes once the service object is gone.
    QTimer::singleShot(0, this, [this] { emit m_owner->finished(); });
}

void ServiceSession::finish(Error const& error)
{
    m_owner->setError(error);
    emit m_owner->finished();
}

void ServiceSession::getStreamingTokens()
{
    VZ_LOG(progressLevel(), m_profile.logModule) << m_profile.logTag << "Requesting the streaming tokens";
    auto* const command = new api::GetStreamingTokensCommand(m_profile.serviceId);
    connect(command, &api::BaseCommand::finished, this, [this, command] { onGetStreamingTokensCompleted(command); });
    if (!push(command))
        finishLater(Error{Error::OtherError, {}, {}});
}

void ServiceSession::onGetStreamingTokensCompleted(api::GetStreamingTokensCommand* command)
{
    disconnect(command, nullptr, this, nullptr);
    api::Error const code = command->error();
    if (code != api::Success) {
        VZ_LOG(P7::Error, m_profile.logModule) << m_profile.logTag << "Get streaming tokens error: " << int(code);
        finish(Error{code == api::NetworkError ? Error::NetworkError : m_profile.refusedTokenType, {}, {}});
        return;
    }
    QString const newLoginToken = command->loginToken();
    QString const newToken = command->token();
    if (newLoginToken.isEmpty() || newToken.isEmpty()) {
        // A "success" without both tokens can neither open the sign-in page nor sign later lookups: it is as
        // good as a refusal.
        VZ_LOG(P7::Error, m_profile.logModule)
            << m_profile.logTag << "Get streaming tokens error: the answer carries no tokens";
        finish(Error{m_profile.refusedTokenType, {}, {}});
        return;
    }

    m_owner->resetError();
    loginToken = newLoginToken;
    if (!m_profile.storeOnlyChangedToken || newToken != token) {
        token = newToken;
        (rtmpSettings()->*m_profile.tokenSetter)(token);
        emit m_owner->tokenChanged();
    }
    VZ_LOG(progressLevel(), m_profile.logModule) << m_profile.logTag << "Streaming tokens received";
    redirectToBrowser();
}

void ServiceSession::redirectToBrowser()
{
    QString const page = m_profile.signInPage();
    if (page.isEmpty() || !host || !host->notificationClient()) {
        VZ_LOG(P7::Error, m_profile.logModule) << m_profile.logTag << "No sign-in page to open";
        finish(Error{Error::OtherError, {}, {}});
        return;
    }
    // The login token comes from the web API: encoded, it stays one query value whatever it holds.
    QString const url = page.arg(QString::fromLatin1(QUrl::toPercentEncoding(loginToken)));
    m_owner->setNewConnection(true);

    core::network::web::notification::Client* const push = host->notificationClient();
    dropNotification();
    m_notification = connect(push, &core::network::web::notification::Client::serviceNotification, this,
                             &ServiceSession::onNotificationReceived);
    if (push->state() != core::network::web::notification::Client::Connected)
        push->forceConnect();

    QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
    VZ_LOG(progressLevel(), m_profile.logModule) << m_profile.logTag << "Sign-in page opened in the browser";
}

void ServiceSession::dropNotification()
{
    if (m_notification)
        disconnect(m_notification);
    m_notification = QMetaObject::Connection();
}

void ServiceSession::onNotificationReceived(QString const& service)
{
    if (service != m_profile.serviceId)
        return;
    VZ_LOG(m_profile.plainLog ? P7::Trace : P7::Debug, m_profile.logModule)
        << m_profile.logTag << "Redirect to browser completed";
    dropNotification();
    onSignInCompleted();
}

void ServiceSession::handleLookupFailure(api::BaseServiceCommand const& command)
{
    api::Error const code = command.error();
    QString const& tag = m_profile.logTag;
    QString const& word = m_profile.logServiceWord;
    if (code == api::ErrorToken) {
        // The service no longer takes the token: sign in again; the lookup after that sign-in finishes.
        if (m_profile.plainLog)
            VZ_LOG(P7::Trace, m_profile.logModule) << "\tCan't take access token";
        else
            VZ_LOG(P7::Error, m_profile.logModule) << tag << word << " can't take access token";
        getStreamingTokens();
        return;
    }

    if (m_profile.plainLog) {
        VZ_LOG(P7::Trace, m_profile.logModule) << "Get server info error: " << int(code);
    } else if (code == api::NetworkError) {
        VZ_LOG(P7::Error, m_profile.logModule) << tag << "Get " << word << " server info network error: " << int(code);
    } else if (code == m_profile.ownServiceError) {
        VZ_LOG(P7::Error, m_profile.logModule) << tag << "Get " << word << " server info " << word << " error: '"
                                               << command.errorMessage() << "', url: '" << command.errorUrl() << "'";
    } else {
        VZ_LOG(P7::Error, m_profile.logModule) << tag << "Get " << word << " server info error: " << int(code);
    }

    if (code == api::NetworkError)
        finish(Error{Error::NetworkError, {}, {}});
    else if (code == m_profile.ownServiceError)
        finish(Error{Error::ServiceError, command.errorMessage(), command.errorUrl()});
    else
        finish(Error{Error::OtherError, {}, {}});
}

void ServiceSession::rejectLookupAnswer(char const* what)
{
    if (m_profile.plainLog)
        VZ_LOG(P7::Trace, m_profile.logModule) << "Get server info error: " << what;
    else
        VZ_LOG(P7::Error, m_profile.logModule)
            << m_profile.logTag << "Get " << m_profile.logServiceWord << " server info error: " << what;
    finish(Error{Error::OtherError, {}, {}});
}

void ServiceSession::finishLookup(QString const& url, QString const& streamKey)
{
    m_owner->setServerInfo(core::media::rtmp::ServerInfo(m_profile.guid, m_profile.displayName, url, streamKey, false,
                                                         QString(), QString()));
    VZ_LOG(progressLevel(), m_profile.logModule) << m_profile.logTag << "Server info received";
    emit m_owner->finished();
}

bool ServiceSession::isUsableIngestUrl(QString const& url)
{
    if (url.isEmpty() || hasBlankOrControl(url))
        return false;
    QUrl const parsed(url, QUrl::StrictMode);
    QString const scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("rtmp") || scheme == QLatin1String("rtmps")) &&
           !parsed.host().isEmpty();
}

bool ServiceSession::isUsableStreamKey(QString const& key)
{
    return !key.isEmpty() && !hasBlankOrControl(key);
}

} // namespace core::network::web::service::detail

#include "moc_service_session.cpp"
