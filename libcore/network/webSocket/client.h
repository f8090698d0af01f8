#pragma once

#include "libcore/network/webSocket/i_channel_client.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace core::network::web::api {
class Client;
}

namespace core::network::web_socket {

// Where the connection to the messaging service stands.
enum Status : int
{
    NeedsApiAuthorization = 0, // no cookie and address yet: the next step asks the web API for them
    Connecting = 1,            // cookie and address held: the next step opens the socket (also after a loss)
    AuthorizingSocket = 2,     // socket open, the authorization message sent, no reply yet
    SocketReady = 3,           // the service took the authorization: messages may be sent, pings run
};

// The program's one connection to the maker's messaging service. The web API ("ws_authorize") gives the socket's
// address and a one-time cookie; the socket is opened, authorized with the cookie in a first message, kept alive
// with a ping every 20 s, and opened again after every loss with a random wait that grows with each failure.
// Apart from the authorization reply, every text message goes up unchanged through messageReceived().
//
// The address is the service's to give, so it is taken only as wss://, or as ws:// to this machine; anything
// else counts as a failed attempt. Cookies and message texts never reach the log, only message kinds and sizes.
//
// UI thread only: the socket, the timers, the web API client's signals and every caller.
class Client : public QObject
{
    Q_OBJECT

public:
    // Off for the whole life of the object when the build switches messaging off (isWebSockets2Disabled).
    explicit Client(core::network::web::api::Client* apiClient);
    // The same with the switch given, so that the client runs without the engine's feature set (tests). With
    // disabled true the client requests nothing, opens nothing and schedules nothing.
    Client(core::network::web::api::Client* apiClient, bool disabled);
    ~Client() override;

    Status getStatus() const;
    // True exactly in SocketReady.
    bool isReady() const;
    // One text frame, only while SocketReady; false, and nothing sent or kept, otherwise.
    bool sendMessage(QString const& message);
    // Runs the next step now, whatever the wait still pending (the messaging window calls it when shown).
    void forceConnection();

signals:
    // The raw text of every received message other than an authorization reply.
    void messageReceived(QString const& message);
    // Only on a real change.
    void statusChanged(core::network::web_socket::Status status);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The largest incoming message (and frame) the socket takes; a longer one closes the connection, which is then
// opened again as after any loss.
constexpr qint64 kMaxIncomingMessageBytes = qint64(1) << 20;

// The longest wait before attempt n (counted from 0): 5 x 2^min(n, 5) seconds.
unsigned backOffLimitSeconds(unsigned attempt);
// A wait in whole seconds drawn uniformly from 0 to backOffLimitSeconds(attempt), from one process-wide Mersenne
// Twister seeded once from the system's random device.
unsigned drawBackOffSeconds(unsigned attempt);
// Whether the socket may be opened at this address: wss:// to any host, ws:// only to 127.0.0.1, ::1 or localhost.
bool isAllowedSocketAddress(QUrl const& address);

} // namespace core::network::web_socket

Q_DECLARE_METATYPE(core::network::web_socket::Status)
