/*
 * Bytes from each connection gather in a buffer of their own until the headers and the announced
 * body are complete; then the request is stored and answered, and its connection closes. A test
 * gives host() to the code that posts, lets waitFor() run the event loop so that the socket
 * signals arrive, and then reads requests().
 */
#pragma once

// An HTTP server on 127.0.0.1 of the test's own that answers every request with 200 and keeps what it was sent.
// It runs on the test's thread: requests are taken while the test waits in the event loop.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <vector>

namespace metrics_test {

struct ReceivedRequest
{
    QByteArray method;
    QByteArray path;
    QByteArray contentType;
    QByteArray body;

    // The report, from the form field "data" of the body.
    QByteArray report() const
    {
        if (!body.startsWith("data="))
            return {};
        QByteArray value = body.mid(5);
        // Plus signs go first: "a%2Bb+c" becomes "a%2Bb c" and then "a+b c". Decoding first would
        // turn the encoded plus into a space too.
        value.replace('+', ' ');
        return QByteArray::fromPercentEncoding(value);
    }
};

class ReportReceiver : public QObject
{
public:
    ReportReceiver()
    {
        // Port 0 lets the system pick a free port, which host() reads back.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    QString host() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    std::vector<ReceivedRequest> const& requests() const { return m_requests; }

    // Counts all requests since construction, not just new ones; false means the time ran out
    // first.
    bool waitFor(std::size_t count, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([&] { return m_requests.size() >= count; }, timeoutMs);
    }

private:
    void read(QTcpSocket* socket)
    {
        // A request may arrive in pieces, so an early return below leaves its bytes here for the
        // next readyRead.
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        int const headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        QList<QByteArray> const lines = buffer.left(headerEnd).split('\n');
        ReceivedRequest request;
        QList<QByteArray> const first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        int length = 0;
        for (QByteArray const& line : lines) {
            int const colon = line.indexOf(':');
            QByteArray const name = line.left(colon).trimmed().toLower();
            QByteArray const value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toInt();
            else if (name == "content-type")
                request.contentType = value;
        }
        // With headerEnd 100 and a length of 20, 124 bytes are needed. Without a Content-Length
        // header the body is taken as empty.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        // This ends the life of what buffer refers to, so the body is copied out before it.
        m_buffers.remove(socket);
        m_requests.push_back(request);
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
        socket->flush();
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    std::vector<ReceivedRequest> m_requests;
};

} // namespace metrics_test
