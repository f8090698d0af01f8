#pragma once

#include <QObject>
#include <QPointer>

class QTcpSocket;
class QTimer;

namespace core::api::json {

// Stands in front of the WebSocket layer on one client's TCP connection and holds the client to masking every
// frame it sends: a server must fail the connection on an unmasked frame, and Qt's frame reader reads the mask bit
// without looking at it. The guard reads nothing away from the WebSocket layer. It looks at each byte as it comes
// in, before anyone else can read it, skips the upgrade request up to its blank line and then follows the frame
// headers (the length in 7, 16 or 64 bits, the mask key, the payload) across reads; only header bytes are looked
// at, payloads are counted past.
//
// At the first frame whose mask bit is clear it fails the connection at once: once the upgrade has been answered,
// it writes a close frame with 1002 (protocol error) and closes the socket, which drops all that the WebSocket
// layer has not read yet, that frame among it; one that does not take the close is cut off after `closeGraceMs`.
// Before the upgrade has been answered there is no WebSocket connection to close, and the socket is only cut off.
//
// To tell where the unread bytes begin without taking them, the guard keeps the socket in a read transaction
// between its looks: what the WebSocket layer read meanwhile is then the difference between the bytes available
// inside the transaction and after rolling it back, and is skipped again before the next transaction starts.
// It must therefore be made before anything else reads the socket or connects to its readyRead, and live as long
// as the socket does: it is made the socket's child.
class ClientFrameGuard : public QObject
{
    Q_OBJECT

public:
    ClientFrameGuard(QTcpSocket* socket, int closeGraceMs);
    ~ClientFrameGuard() override;

    // How far into the client's stream it has looked, in bytes from the first byte of the upgrade request.
    qint64 bytesSeen() const { return m_seen; }
    // Whether the guard failed the connection: for an unmasked frame, or for bytes read before it saw them.
    bool refused() const { return m_stage == Stage::Refused; }
    // Whether the WebSocket layer has read the whole upgrade request, and so answered it; the guard looks first.
    bool upgradeRequestTaken();

signals:
    // Emitted once, after the connection was failed for an unmasked frame.
    void unmaskedFrame();

private:
    enum class Stage
    {
        Request,
        Header,
        Payload,
        Refused
    };

    // Takes account of what the WebSocket layer read since the last look and looks at the bytes that came since.
    void look();
    // Follows the bytes from `from` to `to`, positions counted from the first unread byte.
    void follow(qint64 from, qint64 to);
    void refuse();
    // Cuts the connection off when what the socket holds no longer matches what the guard followed.
    void loseTrack();

    QTcpSocket* const m_socket;
    // Cleared as soon as the socket's destruction begins, before the guard as its child goes.
    QPointer<QTcpSocket> const m_alive;
    int const m_closeGraceMs;
    // Gives back, soon after a look, what the WebSocket layer has read in the meantime.
    QTimer* m_release = nullptr;
    Stage m_stage = Stage::Request;
    // Bytes of the stream read by the WebSocket layer and dropped from the socket's buffer.
    qint64 m_taken = 0;
    // Bytes of the stream looked at.
    qint64 m_seen = 0;
    // Where the upgrade request ends, past its blank line; -1 until it is known.
    qint64 m_requestEnd = -1;
    // How much of the blank line's "\r\n\r\n" ends what was looked at of the request.
    int m_blankLineMatched = 0;
    // The frame header being gathered: two bytes, an extended length of 0, 2 or 8 bytes and a mask key of 4.
    unsigned char m_header[14] = {};
    int m_headerSize = 0;
    quint64 m_payloadLeft = 0;
};

} // namespace core::api::json
