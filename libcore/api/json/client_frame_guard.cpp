#include "libcore/api/json/client_frame_guard.h"

#include <QByteArray>
#include <QDebug>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <algorithm>

namespace core::api::json {

namespace {

constexpr unsigned char kMaskBit = 0x80;
constexpr unsigned char kLengthBits = 0x7F;
constexpr unsigned char kLength16 = 126;
constexpr unsigned char kLength64 = 127;
constexpr int kMaskKeySize = 4;
constexpr char kBlankLine[] = "\r\n\r\n";
constexpr int kBlankLineSize = sizeof(kBlankLine) - 1;

// The server's close frame for a protocol error: not masked, as a server's frames are, with the code 1002 and a
// short reason.
QByteArray protocolErrorCloseFrame()
{
    QByteArray const reason = QByteArrayLiteral("frame not masked");
    QByteArray frame;
    frame.append(char(0x88)).append(char(2 + reason.size()));
    frame.append(char(1002 >> 8)).append(char(1002 & 0xFF));
    frame.append(reason);
    return frame;
}

// The size of a frame header whose first two bytes are `header`, the mask key included.
int headerSize(unsigned char const* header)
{
    unsigned char const length = header[1] & kLengthBits;
    int const extended = length == kLength16 ? 2 : length == kLength64 ? 8 : 0;
    return 2 + extended + kMaskKeySize;
}

quint64 payloadLength(unsigned char const* header)
{
    unsigned char const length = header[1] & kLengthBits;
    if (length == kLength16)
        return qFromBigEndian<quint16>(header + 2);
    if (length == kLength64)
        return qFromBigEndian<quint64>(header + 2);
    return length;
}

} // namespace

ClientFrameGuard::ClientFrameGuard(QTcpSocket* socket, int closeGraceMs)
    : QObject(socket), m_socket(socket), m_alive(socket), m_closeGraceMs(closeGraceMs)
{
    m_release = new QTimer(this);
    m_release->setSingleShot(true);
    m_release->setInterval(0);
    connect(m_release, &QTimer::timeout, this, &ClientFrameGuard::look);
    // Direct, and before the WebSocket layer connects: the guard looks at new bytes before anyone can read them.
    connect(m_socket, &QIODevice::readyRead, this, [this] {
        look();
        // The WebSocket layer reads in its own turn, after this one.
        if (!refused())
            m_release->start();
    });
    look();
}

ClientFrameGuard::~ClientFrameGuard()
{
    // Made the socket's child, the guard goes with it; a guard removed before its socket leaves what was read
    // as read.
    if (m_alive && m_socket->isTransactionStarted())
        m_socket->commitTransaction();
}

bool ClientFrameGuard::upgradeRequestTaken()
{
    look();
    return m_requestEnd >= 0 && m_taken >= m_requestEnd;
}

void ClientFrameGuard::look()
{
    if (refused() || !m_socket->isOpen() || !m_socket->isReadable())
        return;
    // Inside the transaction the socket counts what was read since it began; rolled back, it has it all again.
    qint64 const unread = m_socket->bytesAvailable();
    if (m_socket->isTransactionStarted())
        m_socket->rollbackTransaction();
    qint64 const held = m_socket->bytesAvailable();
    qint64 const read = held - unread;
    qint64 const known = m_seen - m_taken;
    // More read than the guard looked at: bytes came in and were read before it saw them, and it cannot vouch
    // for the frames that follow.
    if (read > known || (read > 0 && m_socket->skip(read) != read)) {
        loseTrack();
        return;
    }
    m_taken += read;
    follow(known - read, held - read);
    if (!refused())
        m_socket->startTransaction();
}

void ClientFrameGuard::follow(qint64 from, qint64 to)
{
    // The unread bytes up to `to`, peeked once, when the first byte of a request or header among them is needed.
    QByteArray bytes;
    bool peeked = false;
    auto contentAt = [&](qint64 position) {
        if (!peeked) {
            bytes = m_socket->peek(to);
            peeked = true;
        }
        return position < bytes.size();
    };
    qint64 position = from;
    while (position < to) {
        if (m_stage != Stage::Payload && !contentAt(position)) {
            // The socket holds fewer bytes than it counted: nothing it holds can be vouched for.
            loseTrack();
            return;
        }
        switch (m_stage) {
        case Stage::Request: {
            // The WebSocket layer takes the request up to the first blank line and reads frames from there on.
            char const c = bytes.at(static_cast<int>(position++));
            if (c == kBlankLine[m_blankLineMatched])
                ++m_blankLineMatched;
            else
                m_blankLineMatched = c == '\r' ? 1 : 0;
            if (m_blankLineMatched == kBlankLineSize) {
                m_requestEnd = m_taken + position;
                m_stage = Stage::Header;
                m_headerSize = 0;
            }
            break;
        }
        case Stage::Header:
            m_header[m_headerSize++] = static_cast<unsigned char>(bytes.at(static_cast<int>(position++)));
            if (m_headerSize == 2 && !(m_header[1] & kMaskBit)) {
                m_seen = m_taken + position;
                refuse();
                return;
            }
            if (m_headerSize >= 2 && m_headerSize == headerSize(m_header)) {
                m_payloadLeft = payloadLength(m_header);
                m_headerSize = 0;
                if (m_payloadLeft > 0)
                    m_stage = Stage::Payload;
            }
            break;
        case Stage::Payload: {
            quint64 const step = std::min<quint64>(m_payloadLeft, static_cast<quint64>(to - position));
            position += static_cast<qint64>(step);
            m_payloadLeft -= step;
            if (m_payloadLeft == 0)
                m_stage = Stage::Header;
            break;
        }
        case Stage::Refused:
            return;
        }
    }
    m_seen = m_taken + to;
}

void ClientFrameGuard::loseTrack()
{
    qDebug() << "API server lost track of a client's frames; cutting it off";
    m_stage = Stage::Refused;
    m_release->stop();
    m_socket->abort();
}

void ClientFrameGuard::refuse()
{
    m_stage = Stage::Refused;
    m_release->stop();
    disconnect(m_socket, nullptr, this, nullptr);
    if (m_taken < m_requestEnd) {
        // The upgrade request is still unread, so unanswered: there is no WebSocket connection to close yet.
        qDebug() << "API client sent an unmasked frame before its upgrade was answered; cutting it off";
        m_socket->abort();
    } else {
        qDebug() << "API client sent an unmasked frame; closing it with a protocol error";
        m_socket->write(protocolErrorCloseFrame());
        QTimer::singleShot(m_closeGraceMs, m_socket, [socket = m_socket] {
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->abort();
        });
        // Closing drops the unread bytes, the unmasked frame among them, before the WebSocket layer's turn comes;
        // the socket stays until the close frame is written.
        m_socket->close();
    }
    emit unmaskedFrame();
}

} // namespace core::api::json

#include "moc_client_frame_guard.cpp"
