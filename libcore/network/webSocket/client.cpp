#include "libcore/network/webSocket/client.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/misc/identity.h"
#include "libcore/misc/web_api_roots.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/web_socket_auth_command.h"
#include "libcore/network/web/delay_filter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslError>
#include <QTextStream>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <mutex>
#include <random>

namespace core::network::web_socket {

namespace {

constexpr vz::log::Channel kModule = vz::log::Channel::Network;
QString const kAuthorization = QStringLiteral("authorization");
constexpr int kHeartbeatMs = 20000;
// How long an opened socket may take to become ready (handshake and authorization reply). A peer that accepts the
// connection and then says nothing would otherwise hold the client for ever; past this it counts as a loss.
constexpr int kAnswerDeadlineMs = 30000;

namespace api = core::network::web::api;

// The "command" word of a message for the log, which carries only what kind of message went or came, never its
// text: the authorization carries the cookie, and the others are the user's conversations.
QString commandWordOf(QJsonDocument const& document)
{
    QString const word = document.object().value(QStringLiteral("command")).toString();
    // A word is short; a long one is someone's text in the wrong place.
    return word.size() <= 64 ? word : QStringLiteral("(%1 characters)").arg(word.size());
}

QString commandWordOf(QString const& text)
{
    QJsonDocument const document = QJsonDocument::fromJson(text.toUtf8());
    return document.isObject() ? commandWordOf(document) : QStringLiteral("(not a JSON object)");
}

} // namespace

unsigned backOffLimitSeconds(unsigned attempt)
{
    return 5u << std::min(attempt, 5u);
}

unsigned drawBackOffSeconds(unsigned attempt)
{
    static std::mt19937 generator{std::random_device{}()};
    // Only the UI thread schedules; the lock keeps a test that draws from another thread honest.
    static std::mutex lock;
    std::uniform_int_distribution<unsigned> distribution(0, backOffLimitSeconds(attempt));
    std::lock_guard<std::mutex> guard(lock);
    return distribution(generator);
}

bool isAllowedSocketAddress(QUrl const& address)
{
    // Plain text only where it never leaves the machine: the service itself always gives wss://.
    return core::urls::isSafeServiceAddress(address, QLatin1String("wss"), QLatin1String("ws"));
}

class Client::Impl : public QObject
{
public:
    Impl(Client* owner, api::Client* apiClient, bool disabled);

    void connectAll();
    void startScheduler(bool fresh);
    void onScheduledTimeout();
    void onApiAuthorizationFinished(api::WebSocketAuthCommand* command);
    void onApiStatusChanged();
    void onSocketConnected();
    void onSocketDisconnected();
    void onSocketError(QAbstractSocket::SocketError error);
    void onSSLErrors(QList<QSslError> const& errors);
    void onTextMessageReceived(QString const& text);
    void onBinaryMessageReceived(QByteArray const& data);
    void onHeartbeat();
    void sendAuthorization();
    void send(QString const& text);
    void logSocketDetails();
    void reset(bool emitStatus = true);
    void setStatus(Status status, bool emitStatus = true);
    bool loginInProgress() const;

    Client* owner;
    // Guarded: the engine may take the web API client down first.
    QPointer<api::Client> apiClient;
    bool const disabled;
    QWebSocket socket{QString(), QWebSocketProtocol::VersionLatest};
    bool reconnect = false;
    QTimer scheduler;
    unsigned attempts = 0;
    QString cookie;
    QString address;
    Status status = NeedsApiAuthorization;
    QTimer heartbeat;
    QTimer answerDeadline;
    // The ws_authorize under way; an answer to an older one (asked before a sign-out, say) is not this
    // connection's.
    QPointer<api::WebSocketAuthCommand> pendingAuthorization;
};

Client::Impl::Impl(Client* owner, api::Client* apiClient, bool disabled)
    : owner(owner), apiClient(apiClient), disabled(disabled)
{
    scheduler.setSingleShot(true);
    heartbeat.setSingleShot(false);
    heartbeat.setInterval(kHeartbeatMs);
    answerDeadline.setSingleShot(true);
    socket.setMaxAllowedIncomingMessageSize(kMaxIncomingMessageBytes);
    socket.setMaxAllowedIncomingFrameSize(kMaxIncomingMessageBytes);
}

void Client::Impl::connectAll()
{
    connect(&socket, &QWebSocket::connected, this, &Impl::onSocketConnected);
    connect(&socket, &QWebSocket::disconnected, this, &Impl::onSocketDisconnected);
    connect(&socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, &Impl::onSocketError);
    connect(&socket, &QWebSocket::sslErrors, this, &Impl::onSSLErrors);
    connect(&socket, &QWebSocket::textMessageReceived, this, &Impl::onTextMessageReceived);
    connect(&socket, &QWebSocket::binaryMessageReceived, this, &Impl::onBinaryMessageReceived);
    connect(&scheduler, &QTimer::timeout, this, &Impl::onScheduledTimeout);
    if (apiClient)
        connect(apiClient.data(), &api::Client::statusChanged, this, &Impl::onApiStatusChanged);
    connect(&heartbeat, &QTimer::timeout, this, &Impl::onHeartbeat);
    connect(&answerDeadline, &QTimer::timeout, this, [this] {
        VZ_LOG(P7::Warning, kModule) << "No ready socket within " << kAnswerDeadlineMs / 1000 << " s";
        // Ends as a loss: disconnected() follows and the next attempt waits its back-off.
        socket.abort();
    });
}

bool Client::Impl::loginInProgress() const
{
    return apiClient && apiClient->status() == api::Client::Authorizing;
}

void Client::Impl::startScheduler(bool fresh)
{
    if (scheduler.isActive())
        scheduler.stop();
    unsigned const n = fresh ? 0 : attempts;
    attempts = n + 1;
    unsigned const seconds = drawBackOffSeconds(n);
    VZ_LOG(P7::Info, kModule) << "Scheduled for " << seconds << " seconds, " << attempts << " attempt";
    scheduler.start(core::network::web::effectiveDelay("messaging back-off", int(seconds) * 1000));
}

void Client::Impl::onScheduledTimeout()
{
    switch (status) {
    case NeedsApiAuthorization: {
        if (core::urls::webAPI().isEmpty()) {
            // No web site is set: there is no one to ask for a cookie, and asking again every few seconds would
            // only fill the log. The web API client's next change of status (a sign-in needs the site) starts
            // the socket again.
            VZ_LOG(P7::Debug, kModule) << "No web site is set: the messaging socket waits for a sign-in";
            return;
        }
        VZ_LOG(P7::Info, kModule) << "Authorizing on API...";
        if (!apiClient) {
            startScheduler(false);
            return;
        }
        auto* command = new api::WebSocketAuthCommand(apiClient->accessToken());
        pendingAuthorization = command;
        connect(command, &api::BaseCommand::finished, this, [this, command] { onApiAuthorizationFinished(command); });
        // The client takes this command whatever its status; should it ever refuse, this attempt failed.
        if (!apiClient->pushCommand(command)) {
            delete command;
            VZ_LOG(P7::Warning, kModule) << "Failed to authorize on Web API";
            startScheduler(false);
        }
        break;
    }
    case Connecting: {
        VZ_LOG(P7::Info, kModule) << "Connecting to WebSocket...";
        QNetworkRequest request{QUrl(address)};
        request.setRawHeader("User-Agent", core::misc::commonUserAgent().toUtf8());
        socket.open(request);
        answerDeadline.start(core::network::web::effectiveDelay("messaging answer", kAnswerDeadlineMs));
        break;
    }
    case AuthorizingSocket:
        VZ_LOG(P7::Info, kModule) << "Authorizing on WebSocket...";
        sendAuthorization();
        break;
    case SocketReady:
        break;
    }
}

void Client::Impl::onApiAuthorizationFinished(api::WebSocketAuthCommand* command)
{
    if (command != pendingAuthorization)
        return;
    pendingAuthorization = nullptr;
    QUrl const url(command->url());
    if (command->error() == api::Success && !command->url().isEmpty() && !command->cookie().isEmpty()) {
        if (!isAllowedSocketAddress(url)) {
            // The address is the answer's to give, but a plain-text or odd one would carry the cookie and the
            // conversations unprotected, or point the socket somewhere else on this machine's network.
            VZ_LOG(P7::Warning, kModule) << "Refused the messaging socket address (scheme \"" << url.scheme()
                                         << "\", host \"" << url.host() << "\")";
        } else {
            VZ_LOG(P7::Info, kModule) << "Successfully authorized on Web API";
            setStatus(Connecting);
            address = command->url();
            cookie = command->cookie();
            reconnect = true;
            startScheduler(true);
            return;
        }
    }
    VZ_LOG(P7::Warning, kModule) << "Failed to authorize on Web API";
    startScheduler(false);
}

void Client::Impl::onApiStatusChanged()
{
    reset();
    if (!loginInProgress())
        startScheduler(true);
}

void Client::Impl::onSocketConnected()
{
    setStatus(AuthorizingSocket);
    VZ_LOG(P7::Info, kModule) << "Socket connected, authorizing...";
    logSocketDetails();
    sendAuthorization();
}

void Client::Impl::onSocketDisconnected()
{
    answerDeadline.stop();
    // The end of a connection that a reset closed: nothing held to reconnect with, and no new step to take.
    if (status == NeedsApiAuthorization || !reconnect) {
        VZ_LOG(P7::Info, kModule) << "Socket disconnected";
        return;
    }
    setStatus(Connecting);
    VZ_LOG(P7::Info, kModule) << "Socket disconnected";
    if (!loginInProgress())
        startScheduler(false);
}

void Client::Impl::onSocketError(QAbstractSocket::SocketError error)
{
    VZ_LOG(P7::Warning, kModule) << "Socket error: " << int(error) << " " << socket.errorString();
    logSocketDetails();
}

void Client::Impl::onSSLErrors(QList<QSslError> const& errors)
{
    // Not ignored: the handshake fails as the platform decides.
    for (QSslError const& error : errors)
        VZ_LOG(P7::Warning, kModule) << "SSL error: " << error.errorString();
    logSocketDetails();
}

void Client::Impl::onTextMessageReceived(QString const& text)
{
    QJsonDocument const document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) {
        VZ_LOG(P7::Warning, kModule) << "Can't parse message: " << text.size() << " characters";
        return;
    }
    QString const command = document.object().value(QStringLiteral("command")).toString();
    VZ_LOG(P7::Debug, kModule) << "Message received: " << commandWordOf(document) << ", " << text.size()
                               << " characters";
    if (command != kAuthorization) {
        emit owner->messageReceived(text);
        return;
    }
    QJsonObject const result = document.object().value(QStringLiteral("result")).toObject();
    if (result.value(QStringLiteral("status")).toString() != QLatin1String("error")) {
        // A reply without a status is taken too: the service decides what it sends.
        setStatus(SocketReady);
        answerDeadline.stop();
        heartbeat.start(core::network::web::effectiveDelay("messaging ping", kHeartbeatMs));
        return;
    }
    int const code = result.value(QStringLiteral("data")).toObject().value(QStringLiteral("code")).toInt();
    VZ_LOG(P7::Warning, kModule) << "WebSocket authorization failed " << code;
    // The cookie is spent: the next attempt asks the web API for a new one.
    reset();
    startScheduler(true);
}

void Client::Impl::onBinaryMessageReceived(QByteArray const& data)
{
    VZ_LOG(P7::Warning, kModule) << "Binary message ignored: " << data.size() << " bytes";
}

void Client::Impl::onHeartbeat()
{
    if (status != SocketReady) {
        heartbeat.stop();
        return;
    }
    socket.ping(QByteArray());
}

void Client::Impl::sendAuthorization()
{
    QJsonObject const message{{QStringLiteral("command"), kAuthorization},
                              {QStringLiteral("data"), QJsonObject{{QStringLiteral("cookie"), cookie}}}};
    send(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void Client::Impl::send(QString const& text)
{
    VZ_LOG(P7::Info, kModule) << "Send: " << commandWordOf(text) << ", " << text.size() << " characters";
    socket.sendTextMessage(text);
}

void Client::Impl::logSocketDetails()
{
    QSslCipher const cipher = socket.sslConfiguration().sessionCipher();
    VZ_LOG(P7::Info, kModule) << "WebSocket Protocol / Cipher: " << cipher.protocolString() << " / " << cipher.name();
}

void Client::Impl::reset(bool emitStatus)
{
    heartbeat.stop();
    answerDeadline.stop();
    reconnect = false;
    pendingAuthorization = nullptr;
    socket.close(QWebSocketProtocol::CloseCodeNormal, QString());
    scheduler.stop();
    attempts = 0;
    cookie.clear();
    address.clear();
    setStatus(NeedsApiAuthorization, emitStatus);
}

void Client::Impl::setStatus(Status value, bool emitStatus)
{
    if (value == status)
        return;
    status = value;
    VZ_LOG(P7::Info, kModule) << "Status " << int(value);
    if (emitStatus)
        emit owner->statusChanged(value);
}

Client::Client(core::network::web::api::Client* apiClient)
    : Client(apiClient, core::feature::manager()->isWebSockets2Disabled())
{}

Client::Client(core::network::web::api::Client* apiClient, bool disabled)
    : d(std::make_unique<Impl>(this, apiClient, disabled))
{
    qRegisterMetaType<core::network::web_socket::Status>("core::network::web_socket::Status");
    qRegisterMetaType<core::network::web_socket::ErrorCode>("core::network::web_socket::ErrorCode");
    if (disabled)
        return;
    d->connectAll();
    d->reset();
    if (!d->loginInProgress())
        d->startScheduler(true);
}

Client::~Client()
{
    // Nothing may reach the slots while the parts go; the socket is still closed with the normal code.
    d->socket.disconnect(d.get());
    d->reset(false);
}

Status Client::getStatus() const
{
    return d->status;
}

bool Client::isReady() const
{
    return d->status == SocketReady;
}

bool Client::sendMessage(QString const& message)
{
    if (d->status != SocketReady)
        return false;
    d->send(message);
    return true;
}

void Client::forceConnection()
{
    if (d->disabled)
        return;
    d->scheduler.stop();
    d->onScheduledTimeout();
}

} // namespace core::network::web_socket

#include "moc_client.cpp"
