#include "libcore/network/web/notification/client.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/helpers/find_get_parameter.h"
#include "libcore/misc/identity.h"
#include "libcore/misc/web_api_roots.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/get_hmac_token_command.h"
#include "libcore/network/web/delay_filter.h"
#include "libcore/settings/secrets.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>
#include <functional>
#include <random>

namespace core::network::web::notification {

namespace {

QString const kUrl = QStringLiteral("url");
QString const kExpTime = QStringLiteral("exp_time");
QString const kLastNotificationId = QStringLiteral("last_notif_id");
constexpr int kHandshakeDeadlineMs = 30000;

// A JSON value as compact text; scalars too (QJsonDocument holds only objects and arrays), absent as null.
QByteArray jsonText(QJsonValue const& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isUndefined())
        return QByteArrayLiteral("null");
    QByteArray const wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// What of an address may go into a log: its scheme, host and port. Paths and queries may carry tokens.
QString loggable(QUrl const& url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

// The socket's address comes from the web API's answer: only an encrypted socket, or a plain one that stays on this
// machine, is opened, so that the token never travels in clear text to wherever an answer points.
bool isAcceptableSocketAddress(QUrl const& url)
{
    return core::urls::isSafeServiceAddress(url, QLatin1String("wss"), QLatin1String("ws"));
}

// A page the notification dialog may show: a web page, never a local file or a script.
bool isWebPage(QString const& text)
{
    QUrl const url(text);
    QString const scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The token record

Client::HMAC::HMAC() = default;

void Client::HMAC::loadFromSettings()
{
    m_record = QJsonObject();
    QByteArray const stored = getValue(settings_fields::data, QVariant()).toByteArray();
    if (stored.isEmpty())
        return;
    QByteArray base64 = stored;
    if (core::settings::isProtectedSecret(stored)) {
        std::optional<QString> const secret = core::settings::unprotectSecret(stored);
        if (!secret) {
            VZ_LOG(P7::Error, vz::log::Channel::WebApi) << "PushNotification: the stored token record cannot be read ("
                                                        << stored.size() << " bytes); a new one will be asked for";
            return;
        }
        base64 = secret->toLatin1();
    }
    auto const decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    QJsonDocument const document = decoded ? QJsonDocument::fromJson(*decoded) : QJsonDocument();
    if (!document.isObject()) {
        VZ_LOG(P7::Error, vz::log::Channel::WebApi) << "PushNotification: the stored token record is damaged ("
                                                    << stored.size() << " bytes); a new one will be asked for";
        return;
    }
    m_record = document.object();
}

bool Client::HMAC::saveToSettings(bool full)
{
    if (!full)
        return true;
    if (m_record.isEmpty())
        return deleteValue(settings_fields::data);
    QByteArray const json = QJsonDocument(m_record).toJson(QJsonDocument::Compact);
    QByteArray const protectedValue = core::settings::protectSecret(QString::fromLatin1(json.toBase64()));
    // Never the clear record: one that cannot be protected is not kept across runs.
    if (protectedValue.isEmpty()) {
        VZ_LOG(P7::Error, vz::log::Channel::WebApi) << "PushNotification: the token record cannot be stored protected";
        deleteValue(settings_fields::data);
        return false;
    }
    return setValue(settings_fields::data, protectedValue);
}

void Client::HMAC::clear()
{
    m_record = QJsonObject();
    if (ID() >= 0)
        deleteValue(settings_fields::data);
}

void Client::HMAC::setTokenData(QString const& text)
{
    QString const lastId = lastNotificationId();
    QJsonDocument const document = QJsonDocument::fromJson(text.toUtf8());
    m_record = document.object();
    if (!document.isObject())
        return;
    QJsonValue const expTime = m_record.value(kExpTime);
    // Only a record that expires takes the last id over: the server then knows what this installation has seen.
    if (expTime.isString() && !expTime.toString().isEmpty() && !lastId.isEmpty())
        m_record.insert(kLastNotificationId, lastId);
}

void Client::HMAC::setLastNotificationId(QString const& id)
{
    setValue(settings_fields::notificationID, id);
    if (!m_record.isEmpty())
        m_record.insert(kLastNotificationId, id);
}

QString Client::HMAC::lastNotificationId() const
{
    return getValue(settings_fields::notificationID, QString()).toString();
}

QJsonObject const& Client::HMAC::record() const
{
    return m_record;
}

bool Client::HMAC::isEmpty() const
{
    return m_record.isEmpty();
}

// ---------------------------------------------------------------------------------------------------------------
// The client

class Client::Impl : public QObject
{
public:
    Impl(Client* owner, api::Client* webClient);
    ~Impl() override;

    Client* const owner;
    api::Client* const webClient;
    QWebSocket* socket = nullptr;
    std::unique_ptr<HMAC> hmac = std::make_unique<HMAC>();
    bool destroying = false;
    bool lastRequestFailed = false;
    // Whether the log has said that no web site is set, since one last was.
    bool notConfiguredSaid = false;
    bool disconnected = false;
    int disconnectCount = 0;
    int dropCount = 0;
    int firstDelayPart = 0;
    bool requestScheduled = false;
    bool connectScheduled = false;
    // The first wait after construction is the start delay.
    bool starting = true;
    // Whether the loss of the current connection attempt has been counted. A socket reports one lost attempt
    // through an error, a disconnection or both; it counts once.
    bool lossCounted = true;
    State state = Disconnected;
    QTimer* timer = nullptr;
    // A peer that accepts the connection and never finishes the handshake would hold the client for ever: past
    // this the attempt is given up as a loss.
    QTimer handshakeDeadline;
    std::mt19937 random{std::random_device{}()};

    int randomIn(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    void setState(State value);
    void startSingleShot(char const* what, int ms, std::function<void()> function);
    char const* waitName(char const* what);

    void requestHMAC(bool immediately);
    void requestHMACImmediately(bool immediately);
    void requestHMACError();
    void onTokenFinished(api::GetHMACTokenCommand* command, bool immediately);
    void connectToNotificationServer(bool immediately);
    void connectToNotificationServerImmediately();

    void onWebSocketConnected();
    void onWebSocketDisconnected();
    void onWebSocketError(QAbstractSocket::SocketError code);
    void onWebSocketTextMessage(QString const& text);
    void onLoss();
    void countLoss();
    void onServiceCommand(QString const& id, QString const& command);
};

Client::Impl::Impl(Client* owner, api::Client* webClient)
    : owner(owner), webClient(webClient), socket(new QWebSocket(QString(), QWebSocketProtocol::Version13, nullptr))
{
    hmac->initFromRootTree({HMAC::settings_fields::network, HMAC::settings_fields::web,
                            HMAC::settings_fields::notification, HMAC::settings_fields::hmac});
    socket->setMaxAllowedIncomingFrameSize(kMaxIncomingMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(kMaxIncomingMessageBytes);
    connect(socket, &QWebSocket::connected, this, &Impl::onWebSocketConnected, Qt::QueuedConnection);
    connect(socket, &QWebSocket::disconnected, this, &Impl::onWebSocketDisconnected, Qt::QueuedConnection);
    connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, &Impl::onWebSocketError,
            Qt::QueuedConnection);
    connect(socket, &QWebSocket::textMessageReceived, this, &Impl::onWebSocketTextMessage, Qt::QueuedConnection);
    // Certificate errors are not ignored: the handshake fails and counts as a lost attempt.
    connect(socket, &QWebSocket::sslErrors, this, [](QList<QSslError> const& errors) {
        VZ_LOG(P7::Error, vz::log::Channel::WebApi)
            << "PushNotification: " << errors.size() << " TLS errors, connection refused";
    });
    // Binary frames mean nothing to this client; they are not read.
    handshakeDeadline.setSingleShot(true);
    connect(&handshakeDeadline, &QTimer::timeout, this, [this] {
        VZ_LOG(P7::Error, vz::log::Channel::WebApi)
            << "PushNotification: no handshake within " << kHandshakeDeadlineMs / 1000 << " s";
        // The socket reports the end as an error or a disconnection, which counts the loss.
        socket->abort();
    });
}

Client::Impl::~Impl()
{
    destroying = true;
    if (socket->isValid())
        socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    // Kept as it was stored: the record is not written on the way out.
    hmac.reset();
    QObject::disconnect(socket, nullptr, this, nullptr);
    delete socket;
}

void Client::Impl::setState(State value)
{
    if (state == value)
        return;
    state = value;
    emit owner->stateChanged(value);
}

void Client::Impl::startSingleShot(char const* what, int ms, std::function<void()> function)
{
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
    }
    timer->stop();
    QObject::disconnect(timer, &QTimer::timeout, nullptr, nullptr);
    // One timer for both kinds of wait: whatever was pending is replaced.
    requestScheduled = false;
    connectScheduled = false;
    timer->setInterval(core::network::web::effectiveDelay(what, ms));
    connect(timer, &QTimer::timeout, this, std::move(function));
    timer->start();
}

char const* Client::Impl::waitName(char const* what)
{
    if (!starting)
        return what;
    starting = false;
    return "push start";
}

void Client::Impl::requestHMAC(bool immediately)
{
    setState(Connecting);
    if (socket->isValid())
        socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    hmac->clear();
    if (immediately) {
        requestHMACImmediately(true);
        return;
    }
    int const delay = lastRequestFailed ? randomIn(60000, 600000) : 30000;
    if (requestScheduled)
        return;
    qDebug() << "PushNotification: Request HMAC Timeout:" << delay;
    startSingleShot(waitName(lastRequestFailed ? "push token retry" : "push token"), delay, [this] {
        requestScheduled = false;
        requestHMACImmediately(false);
    });
    requestScheduled = true;
}

void Client::Impl::requestHMACImmediately(bool immediately)
{
    // Without a web site there is no service to ask: nothing is sent and nothing failed. The client asks again
    // later as after a failure, so that a site set meanwhile is used, and says so once.
    if (core::urls::webAPI().isEmpty()) {
        if (!notConfiguredSaid) {
            VZ_LOG(P7::Debug, vz::log::Channel::WebApi)
                << "PushNotification: no web site is set, push notifications are off";
            notConfiguredSaid = true;
        }
        lastRequestFailed = true;
        requestHMAC(false);
        return;
    }
    notConfiguredSaid = false;
    qDebug() << "PushNotification: Request HMAC";
    auto* command = new api::GetHMACTokenCommand(webClient->accessToken());
    connect(command, &api::BaseCommand::finished, this,
            [this, command, immediately] { onTokenFinished(command, immediately); });
    if (!webClient->pushCommand(command)) {
        delete command;
        requestHMACError();
    }
}

void Client::Impl::requestHMACError()
{
    VZ_LOG(P7::Error, vz::log::Channel::WebApi) << "PushNotification: Request HMAC fail";
    lastRequestFailed = true;
    requestHMAC(false);
}

void Client::Impl::onTokenFinished(api::GetHMACTokenCommand* command, bool immediately)
{
    qDebug() << "PushNotification: Get HMAC Token finished";
    if (command->error() != api::Success) {
        requestHMACError();
        return;
    }
    lastRequestFailed = false;
    hmac->setTokenData(command->hmacTokenData());
    if (hmac->isEmpty()) {
        requestHMAC(false);
        return;
    }
    hmac->save(true);
    disconnected = false;
    connectToNotificationServer(immediately);
}

void Client::Impl::connectToNotificationServer(bool immediately)
{
    setState(Connecting);
    if (immediately) {
        connectToNotificationServerImmediately();
        return;
    }
    char const* what = "push reconnect";
    int delay = 0;
    if (!disconnected) {
        what = "push connect";
        delay = 30000;
    } else if (disconnectCount == 1) {
        int const r = randomIn(0, 180000);
        firstDelayPart = r;
        delay = r + 20000;
    } else if (disconnectCount == 2) {
        // The two random parts together stay within 180 s.
        int const r = randomIn(firstDelayPart, 180000);
        int const x = std::clamp(r - firstDelayPart, 0, 180000);
        firstDelayPart = 0;
        delay = x + 20000;
    } else {
        delay = randomIn(3600000, 10800000);
    }
    qDebug() << "PushNotification: Connect to WebSocket Service Timeout:" << delay;
    if (connectScheduled)
        return;
    startSingleShot(waitName(what), delay, [this] {
        connectScheduled = false;
        connectToNotificationServerImmediately();
    });
    connectScheduled = true;
}

void Client::Impl::connectToNotificationServerImmediately()
{
    QString const text = hmac->record().value(kUrl).toString();
    QUrl const url(text);
    qDebug() << "PushNotification: Connect to WebSocket Service" << loggable(url);
    if (text.isEmpty()) {
        requestHMAC(false);
        return;
    }
    if (!isAcceptableSocketAddress(url)) {
        VZ_LOG(P7::Error, vz::log::Channel::WebApi)
            << "PushNotification: the push service address is refused (scheme \"" << url.scheme() << "\", host \""
            << url.host() << "\")";
        // Counted like a connection that failed, so that a record that keeps pointing elsewhere is replaced.
        lossCounted = true;
        countLoss();
        return;
    }
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", core::misc::commonUserAgent().toUtf8());
    lossCounted = false;
    socket->open(request);
    handshakeDeadline.start(core::network::web::effectiveDelay("push handshake", kHandshakeDeadlineMs));
}

void Client::Impl::onWebSocketConnected()
{
    handshakeDeadline.stop();
    qDebug() << "PushNotification: WebSocket connected";
    disconnected = false;
    disconnectCount = 0;
    try {
        socket->sendTextMessage(QString::fromUtf8(QJsonDocument(hmac->record()).toJson(QJsonDocument::Compact)));
    } catch (...) {
    }
    setState(Connected);
}

void Client::Impl::onWebSocketDisconnected()
{
    qDebug() << "PushNotification: WebSocket disconnected";
    onLoss();
}

void Client::Impl::onWebSocketError(QAbstractSocket::SocketError code)
{
    VZ_LOG(P7::Error, vz::log::Channel::WebApi) << "PushNotification: WebSocket error " << int(code);
    onLoss();
}

void Client::Impl::onLoss()
{
    if (destroying)
        return;
    if (socket->state() == QAbstractSocket::UnconnectedState)
        handshakeDeadline.stop();
    // Reported late for an attempt replaced since, or counted already through the other signal.
    if (lossCounted || socket->state() != QAbstractSocket::UnconnectedState)
        return;
    lossCounted = true;
    countLoss();
}

void Client::Impl::countLoss()
{
    disconnected = true;
    int const n = disconnectCount++;
    // The fourth attempt in a row that failed: the record is likely stale.
    if (n >= 3) {
        disconnectCount = 0;
        hmac->clear();
    }
    if (state == Connected && ++dropCount >= 4) {
        dropCount = 0;
        hmac->clear();
    }
    setState(Disconnected);
    if (hmac->isEmpty())
        requestHMAC(false);
    else
        connectToNotificationServer(false);
}

void Client::Impl::onWebSocketTextMessage(QString const& text)
{
    QJsonDocument const document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return;
    QJsonObject const message = document.object();
    // Members are read as texts; one of another kind ends the handling where it is read.
    QJsonValue const typeValue = message.value(QStringLiteral("type"));
    if (!typeValue.isString() || typeValue.toString().isEmpty())
        return;
    QString const type = typeValue.toString();
    QString id;
    QJsonValue const idValue = message.value(QStringLiteral("id"));
    if (!idValue.isUndefined() && !idValue.isNull()) {
        if (!idValue.isString())
            return;
        id = idValue.toString();
        hmac->setLastNotificationId(id);
        hmac->save(true);
    }

    if (type == QLatin1String("html")) {
        QJsonValue const urlValue = message.value(kUrl);
        if (urlValue.isUndefined() || urlValue.isNull() || !urlValue.isString())
            return;
        QString const url = urlValue.toString();
        if (!isWebPage(url)) {
            VZ_LOG(P7::Warning, vz::log::Channel::WebApi)
                << "PushNotification: ID: " << id << " html page dropped, scheme \"" << QUrl(url).scheme()
                << "\" is not a web page's";
            return;
        }
        int const width = core::misc::helpers::findGETParameter(url, QStringLiteral("width")).toInt();
        int const height = core::misc::helpers::findGETParameter(url, QStringLiteral("height")).toInt();
        VZ_LOG(P7::Debug, vz::log::Channel::WebApi)
            << "PushNotification: ID: " << id << " html-> url: " << loggable(QUrl(url)) << " width: " << width
            << " height: " << height;
        emit owner->htmlNotification(url, jsonText(message.value(QStringLiteral("data"))), QSize(width, height));
    } else if (type == QLatin1String("system")) {
        qDebug() << "PushNotification:" << id << "system";
        emit owner->systemNotification(jsonText(message.value(QStringLiteral("data"))));
    } else if (type == QLatin1String("service")) {
        QJsonValue const command = message.value(QStringLiteral("command"));
        if (command.isString())
            onServiceCommand(id, command.toString());
    }
}

void Client::Impl::onServiceCommand(QString const& id, QString const& command)
{
    if (command == QLatin1String("update_hmac")) {
        qDebug() << "PushNotification:" << id << "internal-> update HMAC";
        hmac->clear();
        socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    } else if (command == QLatin1String("get_stream_info")) {
        emit owner->serviceNotification(QStringLiteral("facebook"));
    } else if (command == QLatin1String("get_stream_info_youtube")) {
        emit owner->serviceNotification(QStringLiteral("youtube"));
    } else if (command == QLatin1String("get_stream_info_twitch")) {
        emit owner->serviceNotification(QStringLiteral("twitch"));
    } else if (command == QLatin1String("login_facebook") || command == QLatin1String("login_googleplus") ||
               command == QLatin1String("login_twitter")) {
        emit owner->serviceNotification(command);
    } else if (command == QLatin1String("auth_invite_qr_login")) {
        emit owner->updateDeviceList();
    }
}

Client::Client(api::Client* webClient)
{
    qRegisterMetaType<Client::State>("core::network::web::notification::Client::State");
    qRegisterMetaType<QAbstractSocket::SocketError>();
    d = std::make_unique<Impl>(this, webClient);
    if (d->hmac->isEmpty())
        d->requestHMAC(false);
    else
        d->connectToNotificationServer(false);
}

Client::~Client() = default;

Client::State Client::state() const
{
    return d->state;
}

void Client::forceConnect()
{
    if (d->timer)
        d->timer->stop();
    d->requestScheduled = false;
    d->connectScheduled = false;
    d->starting = false;
    if (d->hmac->isEmpty()) {
        d->requestHMAC(true);
        return;
    }
    d->setState(Connecting);
    d->connectToNotificationServerImmediately();
}

} // namespace core::network::web::notification

#include "moc_client.cpp"
