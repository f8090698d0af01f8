#pragma once

#include "libcore/api/json/server.h"

#include <QHash>
#include <QStringList>

class QTcpServer;
class QWebSocket;
class QWebSocketServer;

namespace core::api::json {

// The session layer's transport: a plain WebSocket server on a loopback address. Each text message is cut into
// JSON roots for the session layer; binary frames are not read. It refuses what a page in a browser or a
// misbehaving local program could do to it: handshakes that carry an Origin not allowed, more clients than it
// holds, clients that never present the key or hold places without it, oversized messages, clients that stop
// reading and frames that come unmasked. It accepts the TCP connections itself and puts a ClientFrameGuard in
// front of each before Qt's WebSocket server takes it over.
class WebsocketServer : public Server
{
    Q_OBJECT

public:
    // At most this many admitted clients at once: one program drives the engine, a few watch; more is a runaway.
    static constexpr int kMaxConnections = 64;
    // Besides them, at most this many clients that have not yet presented the access key. A newcomer beyond them
    // takes the place of the one that has waited longest (one with a message on its way last), so that connections
    // held open without the key cannot keep the controller out: the controller presents its key before a few
    // hundred newcomers have come, however fast another program opens them.
    static constexpr int kMaxWaitingConnections = 256;
    // A client gets this long to upgrade to WebSocket and then this long again to present the access key: a
    // program on this machine does each within milliseconds.
    static constexpr int kHandshakeTimeoutMs = 3000;
    // A client closed by the server that does not answer the close frame within this is cut off.
    static constexpr int kCloseGraceMs = 2000;
    // The largest request is a few kilobytes; a mebibyte leaves room and bounds what a message can cost.
    static constexpr quint64 kMaxMessageSize = 1024 * 1024;
    static constexpr quint64 kMaxFrameSize = 1024 * 1024;
    // Answers and notifications held for a client that does not read: a few presets snapshots.
    static constexpr qint64 kMaxUnsentBytes = 16 * 1024 * 1024;

    // Listens at once; a non-loopback address or a failed listen leaves a server that accepts nothing.
    WebsocketServer(QHostAddress const& address, unsigned long port, QString const& hashedAccessKey,
                    QObject* parent = nullptr);
    ~WebsocketServer() override;

    bool isListening() const;
    // The port listened on (the one chosen, when 0 was asked for); 0 when not listening.
    quint16 serverPort() const;

    // The origins (such as "http://localhost:8080") whose pages may connect; none by default. A client that sends
    // no Origin header, as programs do, is always let in.
    void setAllowedOrigins(QStringList origins);

    // Bounds for tests; the defaults are the constants above.
    void setHandshakeTimeout(int milliseconds);
    void setMaxConnections(int count);
    void setMaxWaitingConnections(int count);
    void setMaxUnsentBytes(qint64 bytes);

public slots:
    void processTextMessage(QString const& message);

protected slots:
    void onNewConnection() override;

protected:
    void sendDataToSocket(QObject* socket, QByteArray const& data) override;
    void closeSocket(QObject* socket) override;

private:
    void onTcpConnection();
    void accept(QWebSocket* socket);
    void onBytesWritten(qint64 bytes);
    void onAccessDeadline(QWebSocket* socket);
    // Closes a socket the server no longer holds, with the code for a policy violation (1008) and the reason, and
    // cuts it off if it does not answer in time; it is deleted once it is gone, at once when it is gone already.
    void turnAway(QWebSocket* socket, QString const& reason);
    // The socket that has waited longest among those without a session, preferring one with no message on its
    // way to the session layer; none when none waits.
    QWebSocket* longestWaiting() const;

    // Listens and accepts; the WebSocket server only upgrades what it is handed.
    QTcpServer* m_listener = nullptr;
    QWebSocketServer* m_server = nullptr;
    QStringList m_allowedOrigins;
    int m_handshakeTimeoutMs = kHandshakeTimeoutMs;
    int m_maxConnections = kMaxConnections;
    int m_maxWaitingConnections = kMaxWaitingConnections;
    qint64 m_maxUnsentBytes = kMaxUnsentBytes;
    // What was handed to each socket and not yet written to the network.
    QHash<QObject*, qint64> m_unsent;
    // Text messages each socket has sent that the session layer has not yet had; none when not listed.
    QHash<QObject*, int> m_messagesOnTheWay;
};

} // namespace core::api::json
