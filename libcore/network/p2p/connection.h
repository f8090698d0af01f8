#pragma once

#include <QDataStream>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>

namespace core::network::p2p {

// Where the rendezvous service is and what to join there.
struct ConnectionInfo
{
    // The socket address the web API gave for the channel.
    QString host;
    QString channel;
    // This device's id, as the channel's owner gives it.
    QString deviceId;

    bool operator==(ConnectionInfo const& other) const
    {
        return host == other.host && channel == other.channel && deviceId == other.deviceId;
    }
    bool operator!=(ConnectionInfo const& other) const { return !(*this == other); }
};

// The words of "command_type".
enum CommandType : int32_t
{
    UnknownCommand = 0,
    ConnectionCommand = 1,
    DisconnectCommand = 2,
    CloseConnectionCommand = 3,
    MessageCommand = 4,
};

// The service's reasons for ending a connection (its "status" words), and the socket's own failure.
enum CommandError : int32_t
{
    Success = 0,
    Unknown = 1,
    NetworkProblems = 2,
    UserClosed = 3,
    InactivityClient = 4,
    InvalidCommand = 5,
    LimitExceededConnections = 6,
    NoSecondDevice = 7,
    AuthorizationFailed = 8,
    SocketFailed = 9,
};

// "unknown" for a value outside the table; the words are read without regard to case, an unknown one as 0
// (commands) or 1 (errors).
QString commandTypeToString(CommandType const& type);
CommandType commandTypeFromString(QString const& word);
QString commandErrorToString(CommandError const& error);
CommandError commandErrorFromString(QString const& word);

// As its word.
QDataStream& operator<<(QDataStream& stream, CommandError const& error);
QDataStream& operator>>(QDataStream& stream, CommandError& error);

// The largest message taken from the service; a larger one ends the connection.
constexpr qint64 kMaxIncomingMessageBytes = qint64(1) << 20;

// Whether the host is this machine: "localhost", 127.0.0.0/8 or ::1.
bool isLoopbackHost(QString const& host);
// The address the socket opens for the host the web API gave: wss:// as it is; ws:// only to this machine, to
// another the same address over wss://, since the socket carries the peers' session descriptions and
// remote-control texts. Empty (invalid) for another scheme, no host, or user information in the address.
QUrl rendezvousAddress(QString const& host);

// The WebSocket to the rendezvous service through which two devices exchange their signalling before they have a
// direct path: it joins the channel, relays texts to and from the other device, and reports the service's reasons
// for ending. No timers, no reconnection: the owner decides what a failure means. TLS errors are never ignored.
// Message texts never reach the log, only their kinds and sizes.
//
// Lives on the thread that made it (the UI thread); the socket's signals arrive there.
class Connection : public QObject
{
    Q_OBJECT

public:
    enum Status : int
    {
        Connecting = 0,   // the socket opens or is open; the service has not confirmed the join
        Connected = 1,    // the service sent "connection"
        Disconnected = 2, // at first, and once the socket closed or failed
    };

    explicit Connection(ConnectionInfo const& info, QObject* parent = nullptr);
    ~Connection() override;

    ConnectionInfo info() const;
    Status status() const;

    // Starts an attempt with a new socket; false, with nothing changed, unless Disconnected or when the host is
    // not an address the connection may use.
    bool open();
    // Tells the service, when a socket exists, and closes the socket.
    void close();
    // Relays the text to the other device; false unless Connected.
    bool sendMessage(QString const& text);

signals:
    void statusChanged();
    void failed(core::network::p2p::CommandError error);
    void messageRecevied(QString message);

private:
    class Impl;
    Impl* impl_;
};

} // namespace core::network::p2p

Q_DECLARE_METATYPE(core::network::p2p::CommandError)
