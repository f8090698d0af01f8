// The guard against unmasked frames on a real loopback connection, with Qt's WebSocket server reading behind it as
// in the API server. A stream of an upgrade request and frames is written in pieces, each piece waited for until
// the guard has looked at it and Qt has delivered what it completes, so that the guard's following of frame
// boundaries meets Qt's reading at every cut: inside the request's blank line, inside each header and payload.

#include "libcore/api/json/client_frame_guard.h"

#include "tests/support/test_main.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace client_frame_guard_test {

using core::api::json::ClientFrameGuard;

QByteArray const kRequest = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";

enum Opcode : unsigned char
{
    Continuation = 0x0,
    Text = 0x1,
    Binary = 0x2,
    Ping = 0x9
};

// A client's frame, its length in the shortest form. A zero mask key leaves the payload's bytes as they are on
// the wire.
QByteArray frame(QByteArray const& payload, Opcode opcode, bool masked = true, bool final = true,
                 quint32 key = 0x5A3C9617)
{
    QByteArray out;
    out.append(char((final ? 0x80 : 0) | opcode));
    unsigned char const maskBit = masked ? 0x80 : 0;
    if (payload.size() < 126) {
        out.append(char(maskBit | payload.size()));
    } else if (payload.size() < 65536) {
        out.append(char(maskBit | 126));
        char length[2];
        qToBigEndian<quint16>(quint16(payload.size()), length);
        out.append(length, 2);
    } else {
        out.append(char(maskBit | 127));
        char length[8];
        qToBigEndian<quint64>(quint64(payload.size()), length);
        out.append(length, 8);
    }
    if (!masked)
        return out + payload;
    char mask[4];
    qToBigEndian<quint32>(key, mask);
    out.append(mask, 4);
    for (int i = 0; i < payload.size(); ++i)
        out.append(char(payload.at(i) ^ mask[i % 4]));
    return out;
}

// One frame of a stream: its bytes, what Qt delivers once it is read (a text message, "binary N" for a binary
// one, nothing for a fragment before the last or a control frame) and whether it is the unmasked one.
struct SentFrame
{
    QByteArray bytes;
    QString delivers;
    bool unmasked = false;
};

// The messages for a failure's text: each by its first characters and its size.
std::string describe(QStringList const& messages)
{
    QStringList shown;
    for (QString const& message : messages)
        shown << QStringLiteral("\"%1\" (%2)").arg(message.left(12)).arg(message.size());
    return shown.join(QStringLiteral(", ")).toStdString();
}

// Runs events until `condition` holds; false after `timeoutMs`.
bool settled(std::function<bool()> const& condition, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    // Wakes the wait, so that the deadline is seen when nothing else happens.
    QTimer tick;
    tick.start(20);
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A loopback connection whose server side has its guard and is handed to Qt's WebSocket server, as the API server
// does.
class GuardedConnection
{
public:
    GuardedConnection() : m_upgrader(QStringLiteral("test"), QWebSocketServer::NonSecureMode)
    {
        m_listener.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_listener, &QTcpServer::newConnection, [this] {
            QTcpSocket* const socket = m_listener.nextPendingConnection();
            guard = new ClientFrameGuard(socket, 2000);
            QObject::connect(guard, &ClientFrameGuard::unmaskedFrame, [this] { refusedAt = guard->bytesSeen(); });
            m_upgrader.handleConnection(socket);
        });
        QObject::connect(&m_upgrader, &QWebSocketServer::newConnection, [this] {
            webSocket = m_upgrader.nextPendingConnection();
            QObject::connect(webSocket, &QWebSocket::textMessageReceived,
                             [this](QString const& text) { delivered << text; });
            QObject::connect(webSocket, &QWebSocket::binaryMessageReceived, [this](QByteArray const& data) {
                delivered << QStringLiteral("binary %1").arg(data.size());
            });
        });
        client.connectToHost(QHostAddress::LocalHost, m_listener.serverPort());
        settled([this] { return client.state() == QAbstractSocket::ConnectedState && guard; });
    }
    ~GuardedConnection()
    {
        client.abort();
        delete webSocket;
    }
    GuardedConnection(GuardedConnection const&) = delete;
    GuardedConnection& operator=(GuardedConnection const&) = delete;

    QTcpSocket client;
    QPointer<ClientFrameGuard> guard;
    QPointer<QWebSocket> webSocket;
    QStringList delivered;
    qint64 refusedAt = -1;

private:
    QTcpServer m_listener;
    QWebSocketServer m_upgrader;
};

// The cuts of a stream: offsets at which a new write begins.
using Cutter = std::function<std::vector<qint64>(std::vector<qint64> const& frameStarts, qint64 size)>;

std::vector<qint64> atOnce(std::vector<qint64> const&, qint64)
{
    return {};
}

// Every byte of the request's blank line, of each header and of each payload's first two bytes on its own; the
// rest of a payload in one piece.
std::vector<qint64> headersByteByByte(std::vector<qint64> const& frameStarts, qint64 size)
{
    std::vector<qint64> cuts;
    for (qint64 at = kRequest.size() - 4; at <= kRequest.size(); ++at)
        cuts.push_back(at);
    for (qint64 const start : frameStarts) {
        for (qint64 at = start + 1; at < start + 17 && at < size; ++at) {
            if (at > cuts.back())
                cuts.push_back(at);
        }
    }
    return cuts;
}

// Pieces of 7 bytes up to the large frame's payload, then of 4,000: no cut falls where a frame begins.
std::vector<qint64> piecesOfSeven(std::vector<qint64> const& frameStarts, qint64 size)
{
    std::vector<qint64> cuts;
    qint64 const fine = frameStarts.size() > 3 ? frameStarts[3] + 20 : size;
    for (qint64 at = 7; at < size; at += at < fine ? 7 : 4000)
        cuts.push_back(at);
    return cuts;
}

} // namespace client_frame_guard_test

using namespace client_frame_guard_test;

// Streams of frames, each cut in three ways. Qt reads a frame header piece by piece as it comes and a payload only
// whole, so the unread bytes the guard finds begin at every kind of place. The guard must fail the connection at
// the unmasked frame's second byte exactly, not on bytes of a payload that look like an unmasked header, and Qt
// must deliver every message completed before that and nothing after.
TEST(FrameGuard, FollowsFramesAcrossReadsAndRefusesTheFirstUnmaskedOne)
{
    // Binary payloads sent with a zero mask key: on the wire they are unmasked headers, one after another.
    QByteArray lookalike;
    for (int i = 0; i < 75; ++i)
        lookalike.append("\x81\x02hi", 4);
    QByteArray const large(65536, 'c');
    auto streamOf = [&](bool withUnmasked) {
        std::vector<SentFrame> frames = {
            {frame("short", Text), "short"},
            {frame(lookalike.left(100), Binary, true, true, 0), "binary 100"},
            {frame(lookalike, Binary, true, true, 0), "binary 300"},
            {frame(large, Text), QString::fromLatin1(large)},
            {frame("", Ping), {}},
            {frame("", Text), ""},
            {frame("fir", Text, true, false), {}},
            {frame("", Ping), {}},
            {frame("st", Continuation), "first"},
        };
        if (withUnmasked)
            frames.push_back({frame("bad", Text, false), "bad", true});
        frames.push_back({frame("after", Text), "after"});
        return frames;
    };
    struct Stream
    {
        char const* name;
        std::vector<SentFrame> frames;
    };
    Stream const streams[] = {
        {"only masked frames", streamOf(false)},
        {"an unmasked text frame after masked ones of each length", streamOf(true)},
        {"an unmasked continuation",
         {{frame("one ", Text, true, false), {}}, {frame("two", Continuation, false), "one two", true}}},
        {"an unmasked frame first", {{frame("bad", Text, false), "bad", true}, {frame("after", Text), "after"}}},
        {"an unmasked frame with a 64-bit length",
         {{frame("short", Text), "short"}, {frame(large, Text, false), QString::fromLatin1(large), true}}},
    };
    struct Cutting
    {
        char const* name;
        Cutter cut;
    };
    Cutting const cuttings[] = {
        {"at once", atOnce}, {"headers byte by byte", headersByteByByte}, {"pieces of 7 bytes", piecesOfSeven}};

    for (Stream const& stream : streams) {
        QByteArray bytes = kRequest;
        std::vector<qint64> frameStarts;
        std::vector<qint64> messageEnds;
        QStringList messages;
        qint64 unmaskedAt = -1;
        for (SentFrame const& each : stream.frames) {
            frameStarts.push_back(bytes.size());
            if (each.unmasked && unmaskedAt < 0)
                unmaskedAt = bytes.size();
            bytes += each.bytes;
            if (!each.delivers.isNull() && unmaskedAt < 0) {
                messageEnds.push_back(bytes.size());
                messages << each.delivers;
            }
        }
        for (Cutting const& cutting : cuttings) {
            SCOPED_TRACE(std::string(stream.name) + ", " + cutting.name);
            std::vector<qint64> cuts = cutting.cut(frameStarts, bytes.size());
            cuts.push_back(bytes.size());
            GuardedConnection connection;
            ASSERT_TRUE(connection.guard);
            // The piece that carries the unmasked frame's second byte, and whether the request ends in it too.
            qint64 refusingPieceStart = -1;
            bool refusedBeforeUpgrade = false;
            qint64 sent = 0;
            for (qint64 const cut : cuts) {
                if (connection.refusedAt >= 0)
                    break;
                qint64 const start = sent;
                connection.client.write(bytes.mid(int(start), int(cut - start)));
                sent = cut;
                if (unmaskedAt >= 0 && start <= unmaskedAt + 1 && unmaskedAt + 1 < cut) {
                    refusingPieceStart = start;
                    refusedBeforeUpgrade = start < kRequest.size();
                }
                int completed = 0;
                while (completed < int(messageEnds.size()) && messageEnds[completed] <= sent)
                    ++completed;
                // Looked at, upgraded once the request is whole, and what it completes delivered.
                bool const waited = settled([&] {
                    if (connection.refusedAt >= 0)
                        return true;
                    return connection.guard && connection.guard->bytesSeen() == sent &&
                           (sent < kRequest.size() || connection.webSocket) && connection.delivered.size() == completed;
                });
                ASSERT_TRUE(waited) << "at " << sent << " of " << bytes.size() << ": seen "
                                    << (connection.guard ? connection.guard->bytesSeen() : -1) << ", delivered "
                                    << connection.delivered.size() << " of " << completed;
            }
            if (unmaskedAt < 0) {
                EXPECT_EQ(connection.refusedAt, -1);
                EXPECT_EQ(describe(connection.delivered), describe(messages));
                EXPECT_EQ(connection.client.state(), QAbstractSocket::ConnectedState);
                continue;
            }
            EXPECT_EQ(connection.refusedAt, unmaskedAt + 2) << "refused elsewhere than at the mask bit";
            // Messages completed in the piece that carried the mask bit are dropped with it.
            QStringList expected;
            for (std::size_t i = 0; i < messageEnds.size(); ++i) {
                if (messageEnds[i] <= refusingPieceStart)
                    expected << messages[int(i)];
            }
            EXPECT_EQ(describe(connection.delivered), describe(expected));
            ASSERT_TRUE(settled([&] { return connection.client.state() == QAbstractSocket::UnconnectedState; }));
            QByteArray const answer = connection.client.readAll();
            if (refusedBeforeUpgrade) {
                EXPECT_TRUE(answer.isEmpty()) << "no upgrade, no close frame: " << answer.left(40).toStdString();
            } else {
                EXPECT_TRUE(answer.startsWith("HTTP/1.1 101")) << answer.left(40).toStdString();
                // The last frame is the close frame with 1002, after the pongs for the masked pings.
                QByteArray const closeFrame = QByteArray("\x88\x12\x03\xea", 4) + "frame not masked";
                EXPECT_TRUE(answer.endsWith(closeFrame)) << answer.right(30).toHex().toStdString();
            }
            settled([] { return false; }, 50);
            EXPECT_EQ(describe(connection.delivered), describe(expected)) << "nothing delivered after the refusal";
        }
    }
}
