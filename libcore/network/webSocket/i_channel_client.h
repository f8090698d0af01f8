#pragma once

#include <QMetaType>
#include <QString>

namespace core::im {
class Message;
}

namespace core::network::web_socket {

// Why a channel request came to nothing.
enum ErrorCode : int
{
    NotReady = 1, // the socket is not authorized: the request was not sent, or the authorized socket was lost
    Refused = 2,  // the service answered the request with a status other than "success"
};

// The callbacks of one member of a channel of the messaging socket (a video call's session). Called on the UI
// thread by the channel provider; a client stays alive while it is registered for a channel.
class IChannelClient
{
public:
    // A message for this channel: its text is the payload another member sent.
    virtual void onChannelMessage(core::im::Message const& message) = 0;
    // The service ended this program's membership of the channel.
    virtual void onLeaveChannel() = 0;
    // Another member left; reason is lower-cased.
    virtual void onUserLeftChannel(QString const& userId, QString const& reason) = 0;
    virtual void onUserJoinedChannel(QString const& userId) = 0;
    virtual void onChannelError(core::network::web_socket::ErrorCode code) = 0;

protected:
    // Not deleted through the interface.
    ~IChannelClient() = default;
};

} // namespace core::network::web_socket

Q_DECLARE_METATYPE(core::network::web_socket::ErrorCode)
