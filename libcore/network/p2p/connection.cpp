#include "libcore/network/p2p/connection.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/identity.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslError>
#include <QWebSocket>

namespace core::network::p2p {

namespace {

constexpr vz::log::Channel kModule = vz::log::Channel::Network;

QString const kCommandType = QStringLiteral("command_type");

char const* const kCommandWords[] = {"unknown", "connection", "disconnect", "close_connection", "message"};
char const* const kErrorWords[] = {"success",
                                   "unknown",
                                   "network_problems",
                                   "user_closed",
                                   "inactivity_client",
                                   "invalid_command",
                                   "limit_exceeded_connections",
                                   "no_second_device",
                                   "authorization_failed",
                                   "socket_failed"};

template <size_t N> QString wordOf(char const* const (&words)[N], int value)
{
    return QString::fromLatin1(value >= 0 && size_t(value) < N ? words[value] : "unknown");
}

template <size_t N> int valueOf(char const* const (&words)[N], QString const& word, int otherwise)
{
    for (size_t i = 0; i < N; ++i) {
        if (word.compare(QLatin1String(words[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return otherwise;
}

} // namespace

QString commandTypeToString(CommandType const& type)
{
    return wordOf(kCommandWords, type);
}

CommandType commandTypeFromString(QString const& word)
{
    return CommandType(valueOf(kCommandWords, word, UnknownCommand));
}

QString commandErrorToString(CommandError const& error)
{
    return wordOf(kErrorWords, error);
}

CommandError commandErrorFromString(QString const& word)
{
    return CommandError(valueOf(kErrorWords, word, Unknown));
}

QDataStream& operator<<(QDataStream& stream, CommandError const& error)
{
    return stream << commandErrorToString(error);
}

QDataStream& operator>>(QDataStream& stream, CommandError& error)
{
    QString word;
    stream >> word;
    error = commandErrorFromString(word);
    return stream;
}

bool isLoopbackHost(QString const& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress const address(host);
    return !address.isNull() && address.isLoopback();
}

QUrl rendezvousAddress(QString const& host)
{
    QUrl url(host.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return QUrl();
    QString const scheme = url.scheme().toLower();
    if (scheme == QLatin1String("wss")) {
        url.setScheme(scheme);
        return url;
    }
    if (scheme != QLatin1String("ws"))
        return QUrl();
    url.setScheme(isLoopbackHost(url.host()) ? QStringLiteral("ws") : QStringLiteral("wss"));
    return url;
}

class Connection::Impl : public QObject
{
public:
    Impl(Connection* owner, ConnectionInfo const& info) : QObject(owner), owner(owner), info(info) {}

    void setStatus(Status next);
    void send(QJsonObject const& object);
    void onConnected();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void onSslErrors(QList<QSslError> const& errors);
    void onTextMessage(QString const& text);

    Connection* const owner;
    ConnectionInfo const info;
    Status status = Disconnected;
    QWebSocket* socket = nullptr;
    // Set by close(): what the socket reports after it is the end this side asked for.
    bool closing = false;
};

void Connection::Impl::setStatus(Status next)
{
    if (status == next)
        return;
    status = next;
    emit owner->statusChanged();
}

void Connection::Impl::send(QJsonObject const& object)
{
    // The service reads binary frames of indented JSON.
    socket->sendBinaryMessage(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

void Connection::Impl::onConnected()
{
    VZ_LOG(P7::Info, kModule) << "Rendezvous socket open, joining the channel";
    send({{kCommandType, commandTypeToString(ConnectionCommand)},
          {QStringLiteral("device_id"), info.deviceId},
          {QStringLiteral("channel"), info.channel}});
}

void Connection::Impl::onDisconnected()
{
    if (closing)
        return;
    if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData) {
        // A message over the limit: the socket ended the connection before reading it.
        VZ_LOG(P7::Warning, kModule) << "Invalid message from server: more than " << kMaxIncomingMessageBytes
                                     << " bytes";
        bool const wasOpen = status != Disconnected;
        QPointer<Impl> alive(this);
        setStatus(Disconnected);
        if (alive && wasOpen)
            emit owner->failed(SocketFailed);
        return;
    }
    VZ_LOG(P7::Info, kModule) << "Rendezvous socket closed, code " << int(socket->closeCode());
    setStatus(Disconnected);
}

void Connection::Impl::onError(QAbstractSocket::SocketError error)
{
    if (closing)
        return;
    VZ_LOG(P7::Error, kModule) << "Web-socket failed: " << socket->errorString() << " code: " << int(error);
    QPointer<Impl> alive(this);
    setStatus(Disconnected);
    if (alive)
        emit owner->failed(SocketFailed);
}

void Connection::Impl::onSslErrors(QList<QSslError> const& errors)
{
    // Not ignored: the handshake fails and the socket reports the error.
    for (QSslError const& error : errors)
        VZ_LOG(P7::Warning, kModule) << "SSL error: " << error.errorString();
}

void Connection::Impl::onTextMessage(QString const& text)
{
    QJsonParseError parseError{};
    QJsonDocument const document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (!document.isObject()) {
        // The text may be a relayed description: its size only.
        VZ_LOG(P7::Debug, kModule) << "Invalid message from server: " << text.size() << " characters";
        return;
    }
    QJsonObject const object = document.object();
    switch (commandTypeFromString(object.value(kCommandType).toString())) {
    case ConnectionCommand:
        if (status == Connecting) {
            VZ_LOG(P7::Info, kModule) << "Joined the rendezvous channel";
            setStatus(Connected);
        }
        return;
    case MessageCommand: {
        QJsonValue const message = object.value(QStringLiteral("message"));
        if (status != Connected || !message.isString()) {
            VZ_LOG(P7::Debug, kModule) << "Message dropped: " << (status != Connected ? "not joined" : "no text");
            return;
        }
        emit owner->messageRecevied(message.toString());
        return;
    }
    case DisconnectCommand:
    case CloseConnectionCommand: {
        CommandError const reason = commandErrorFromString(
            object.value(QStringLiteral("result")).toObject().value(QStringLiteral("status")).toString());
        VZ_LOG(P7::Info, kModule) << "The service ends the connection: " << commandErrorToString(reason);
        QPointer<Impl> alive(this);
        QWebSocket* const current = socket;
        emit owner->failed(reason);
        // The owner may have closed, opened again or deleted the connection in the meantime.
        if (alive && socket == current && !closing)
            socket->close(QWebSocketProtocol::CloseCodeNormal);
        return;
    }
    case UnknownCommand:
        break;
    }
    VZ_LOG(P7::Debug, kModule) << "Unsupported command.";
}

Connection::Connection(ConnectionInfo const& info, QObject* parent) : QObject(parent), impl_(new Impl(this, info))
{
    qRegisterMetaType<CommandError>("core::network::p2p::CommandError");
    qRegisterMetaTypeStreamOperators<CommandError>("core::network::p2p::CommandError");
}

Connection::~Connection()
{
    close();
    if (impl_->socket) {
        // The owner may delete the connection from one of the socket's own signals; the socket finishes its
        // closing handshake and goes once control is back in the event loop.
        impl_->socket->disconnect(impl_);
        impl_->socket->setParent(nullptr);
        impl_->socket->deleteLater();
        impl_->socket = nullptr;
    }
}

ConnectionInfo Connection::info() const
{
    return impl_->info;
}

Connection::Status Connection::status() const
{
    return impl_->status;
}

bool Connection::open()
{
    if (impl_->status != Disconnected)
        return false;
    QUrl const address = rendezvousAddress(impl_->info.host);
    if (address.isEmpty()) {
        QUrl const given(impl_->info.host, QUrl::TolerantMode);
        VZ_LOG(P7::Warning, kModule) << "Refused the rendezvous address (scheme \"" << given.scheme() << "\", host \""
                                     << given.host() << "\")";
        return false;
    }
    if (impl_->socket) {
        // Possibly called from one of its own signals: it goes once control is back in the event loop.
        impl_->socket->disconnect(impl_);
        impl_->socket->abort();
        impl_->socket->deleteLater();
    }
    impl_->closing = false;
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::Version13, impl_);
    impl_->socket = socket;
    socket->setMaxAllowedIncomingMessageSize(kMaxIncomingMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxIncomingMessageBytes);
    connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), impl_, &Impl::onError);
    connect(socket, &QWebSocket::sslErrors, impl_, &Impl::onSslErrors);
    connect(socket, &QWebSocket::disconnected, impl_, &Impl::onDisconnected);
    connect(socket, &QWebSocket::connected, impl_, &Impl::onConnected);
    connect(socket, &QWebSocket::textMessageReceived, impl_, &Impl::onTextMessage);
    connect(socket, &QWebSocket::binaryMessageReceived, impl_, [](QByteArray const& data) {
        VZ_LOG(P7::Debug, kModule) << "Binary frame from the service ignored: " << data.size() << " bytes";
    });

    QNetworkRequest request(address);
    request.setRawHeader("User-Agent", core::misc::commonUserAgent().toUtf8());
    VZ_LOG(P7::Info, kModule) << "Opening the rendezvous socket to " << address.scheme() << "://" << address.host();
    socket->open(request);
    impl_->setStatus(Connecting);
    return true;
}

void Connection::close()
{
    if (!impl_->socket)
        return;
    if (impl_->socket->state() == QAbstractSocket::ConnectedState)
        impl_->send({{kCommandType, commandTypeToString(CloseConnectionCommand)}});
    impl_->closing = true;
    impl_->socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    impl_->setStatus(Disconnected);
}

bool Connection::sendMessage(QString const& text)
{
    if (impl_->status != Connected) {
        VZ_LOG(P7::Warning, kModule) << "websocket is closed. abort";
        return false;
    }
    impl_->send({{kCommandType, commandTypeToString(MessageCommand)}, {QStringLiteral("message"), text}});
    return true;
}

} // namespace core::network::p2p

#include "moc_connection.cpp"
