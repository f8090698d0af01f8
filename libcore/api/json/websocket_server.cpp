#include "libcore/api/json/websocket_server.h"

#include "libcore/api/json/client_frame_guard.h"

#include <QDebug>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

namespace core::api::json {

WebsocketServer::WebsocketServer(QHostAddress const& address, unsigned long port, QString const& hashedAccessKey,
                                 QObject* parent)
    : Server(address, port, hashedAccessKey, parent)
{
    m_listener = new QTcpServer(this);
    // Connections are taken as they come; the bound only keeps accepting from stopping under a burst.
    m_listener->setMaxPendingConnections(kMaxWaitingConnections + 1);
    // Direct: each socket gets its guard before it could have read a byte.
    connect(m_listener, &QTcpServer::newConnection, this, &WebsocketServer::onTcpConnection);
    m_server = new QWebSocketServer(QStringLiteral("API Server"), QWebSocketServer::NonSecureMode, this);
    m_server->setHandshakeTimeout(m_handshakeTimeoutMs);
    // Upgraded clients beyond Qt's queue of 30 are turned away in the upgrade, before the server could make room
    // for them: a flood of upgrades would turn the controller away there.
    m_server->setMaxPendingConnections(kMaxWaitingConnections);
    connect(m_server, &QWebSocketServer::newConnection, this, &WebsocketServer::onNewConnection, Qt::QueuedConnection);
    // Decided while the handshake is read, so the connection is direct. Pages in a browser always send their
    // Origin; a local program sends none.
    connect(
        m_server, &QWebSocketServer::originAuthenticationRequired, this,
        [this](QWebSocketCorsAuthenticator* authenticator) {
            QString const origin = authenticator->origin();
            bool const allowed = origin.isEmpty() || m_allowedOrigins.contains(origin);
            if (!allowed)
                qDebug().noquote() << "API server refuses a client from the origin" << origin;
            authenticator->setAllowed(allowed);
        },
        Qt::DirectConnection);

    // The server holds the engine's controls behind a key sent in clear: it must not be reachable from the
    // network.
    if (!address.isLoopback()) {
        qDebug().noquote() << "API server listens only on a loopback address, not on" << address.toString();
        qDebug() << "API server could not start";
        return;
    }
    if (port > 0xFFFF || !m_listener->listen(address, static_cast<quint16>(port))) {
        qDebug().noquote() << "API server cannot listen on" << address.toString() << port << ":"
                           << m_listener->errorString();
        qDebug() << "API server could not start";
    }
}

WebsocketServer::~WebsocketServer()
{
    QVector<QObject*> const sockets = m_sockets;
    m_sockets.clear();
    m_sessions.clear();
    for (QObject* object : sockets) {
        auto* const socket = qobject_cast<QWebSocket*>(object);
        // One failed by its guard is closed already.
        if (socket && socket->state() == QAbstractSocket::ConnectedState) {
            socket->disconnect(this);
            socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
            // The close frame goes out now: the socket is destroyed before the event loop would write it.
            socket->flush();
        }
    }
    m_listener->close();
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

bool WebsocketServer::isListening() const
{
    return m_listener && m_listener->isListening();
}

quint16 WebsocketServer::serverPort() const
{
    return isListening() ? m_listener->serverPort() : 0;
}

void WebsocketServer::setAllowedOrigins(QStringList origins)
{
    m_allowedOrigins = std::move(origins);
}

void WebsocketServer::setHandshakeTimeout(int milliseconds)
{
    m_handshakeTimeoutMs = milliseconds;
    m_server->setHandshakeTimeout(milliseconds);
}

void WebsocketServer::setMaxConnections(int count)
{
    m_maxConnections = count;
}

void WebsocketServer::setMaxUnsentBytes(qint64 bytes)
{
    m_maxUnsentBytes = bytes;
}

void WebsocketServer::setMaxWaitingConnections(int count)
{
    m_maxWaitingConnections = count;
}

void WebsocketServer::onTcpConnection()
{
    while (m_listener->hasPendingConnections()) {
        QTcpSocket* const socket = m_listener->nextPendingConnection();
        if (!socket)
            return;
        auto* const guard = new ClientFrameGuard(socket, kCloseGraceMs);
        // Qt's WebSocket server keeps its deadline for the upgrade only on connections it accepts itself; a
        // negative time means none, as there.
        if (m_handshakeTimeoutMs >= 0) {
            QTimer::singleShot(m_handshakeTimeoutMs, guard, [guard, socket] {
                if (!guard->upgradeRequestTaken())
                    socket->close();
            });
        }
        m_server->handleConnection(socket);
    }
}

void WebsocketServer::onNewConnection()
{
    while (m_server->hasPendingConnections()) {
        qDebug() << "API client connected";
        QWebSocket* const socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        // Its guard may have failed it while it waited to be taken: it is closing and takes no place.
        if (socket->state() != QAbstractSocket::ConnectedState) {
            turnAway(socket, QString());
            continue;
        }
        int admitted = 0;
        for (QObject* held : qAsConst(m_sockets))
            admitted += isAdmitted(held) ? 1 : 0;
        int const waiting = m_sockets.size() - admitted;
        if (admitted >= m_maxConnections) {
            qDebug() << "API server holds" << admitted << "clients; closing a further one";
            turnAway(socket, QStringLiteral("too many clients"));
            continue;
        }
        // A newcomer may be the controller: it gets the place of the client that has waited longest without
        // presenting the key.
        if (waiting > 0 && waiting >= m_maxWaitingConnections) {
            QWebSocket* const oldest = longestWaiting();
            qDebug() << "API server holds" << waiting << "clients without the access key; closing the oldest";
            forgetSocket(oldest);
            turnAway(oldest, QStringLiteral("too many waiting clients"));
        }
        accept(socket);
    }
}

QWebSocket* WebsocketServer::longestWaiting() const
{
    // Sockets are held in the order they came. One whose message is on its way to the session layer may be
    // presenting the key: it keeps its place while another waits with nothing to say.
    QObject* oldest = nullptr;
    for (QObject* held : m_sockets) {
        if (isAdmitted(held))
            continue;
        if (m_messagesOnTheWay.value(held) == 0)
            return qobject_cast<QWebSocket*>(held);
        if (!oldest)
            oldest = held;
    }
    return qobject_cast<QWebSocket*>(oldest);
}

void WebsocketServer::turnAway(QWebSocket* socket, QString const& reason)
{
    if (!socket)
        return;
    socket->disconnect(this);
    m_unsent.remove(socket);
    m_messagesOnTheWay.remove(socket);
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater, Qt::QueuedConnection);
    // One that is closing already (its guard failed it) has had its close frame.
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, reason);
    QPointer<QWebSocket> const closing(socket);
    QTimer::singleShot(kCloseGraceMs, socket, [closing] {
        if (closing && closing->state() != QAbstractSocket::UnconnectedState)
            closing->abort();
    });
}

void WebsocketServer::accept(QWebSocket* socket)
{
    socket->setMaxAllowedIncomingMessageSize(kMaxMessageSize);
    socket->setMaxAllowedIncomingFrameSize(kMaxFrameSize);
    connect(socket, &QWebSocket::disconnected, this, &Server::onDisconnect, Qt::QueuedConnection);
    // Counted as it is read, handled in a later turn.
    connect(
        socket, &QWebSocket::textMessageReceived, this, [this, socket] { ++m_messagesOnTheWay[socket]; },
        Qt::DirectConnection);
    connect(socket, &QWebSocket::textMessageReceived, this, &WebsocketServer::processTextMessage, Qt::QueuedConnection);
    connect(socket, &QWebSocket::bytesWritten, this, &WebsocketServer::onBytesWritten);
    connect(socket, &QObject::destroyed, this, [this](QObject* gone) {
        m_unsent.remove(gone);
        m_messagesOnTheWay.remove(gone);
    });
    m_sockets.append(socket);
    m_unsent.insert(socket, 0);

    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this, socket] { onAccessDeadline(socket); });
    deadline->start(m_handshakeTimeoutMs);
}

void WebsocketServer::onAccessDeadline(QWebSocket* socket)
{
    // A client that holds no token by now only takes a place among the connections.
    if (!m_sockets.contains(socket) || isAdmitted(socket))
        return;
    qDebug() << "API client did not present the access key in time";
    forgetSocket(socket);
    turnAway(socket, QStringLiteral("no access request"));
}

void WebsocketServer::processTextMessage(QString const& message)
{
    auto* const socket = qobject_cast<QWebSocket*>(sender());
    if (!socket || !m_sockets.contains(socket))
        return;
    auto const onTheWay = m_messagesOnTheWay.find(socket);
    if (onTheWay != m_messagesOnTheWay.end() && --onTheWay.value() <= 0)
        m_messagesOnTheWay.erase(onTheWay);
    QStringList roots;
    if (!splitMultipleJsonRoots(message, roots)) {
        qDebug() << "Can't split json roots!";
        return;
    }
    QPointer<QWebSocket> alive(socket);
    for (QString const& root : roots) {
        // An earlier root may have closed the socket (a wrong key).
        if (!alive || alive->state() != QAbstractSocket::ConnectedState)
            return;
        dispatchRequest(socket, root);
    }
}

void WebsocketServer::sendDataToSocket(QObject* object, QByteArray const& data)
{
    auto* const socket = qobject_cast<QWebSocket*>(object);
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    qint64& unsent = m_unsent[socket];
    // Looked at before the text is made and queued: a client past the bound only loses it with the rest.
    if (unsent + data.size() > m_maxUnsentBytes) {
        qDebug() << "API client does not read what it is sent; dropping it";
        // What it has not read is dropped with it; a close frame would only queue behind it.
        unsent = 0;
        socket->abort();
        return;
    }
    QString const text = QString::fromUtf8(data.constData(), static_cast<int>(qstrnlen(data.constData(), data.size())));
    unsent += socket->sendTextMessage(text);
}

void WebsocketServer::onBytesWritten(qint64 bytes)
{
    auto it = m_unsent.find(sender());
    if (it == m_unsent.end())
        return;
    // The count written includes the frame headers that were not counted when sending.
    it.value() = qMax<qint64>(0, it.value() - bytes);
}

void WebsocketServer::closeSocket(QObject* object)
{
    if (auto* socket = qobject_cast<QWebSocket*>(object))
        socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
}

} // namespace core::api::json

#include "moc_websocket_server.cpp"
