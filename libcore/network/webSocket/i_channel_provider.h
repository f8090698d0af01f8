#pragma once

#include <QString>

namespace core::network::web_socket {

class IChannelClient;

// Channel membership over the messaging socket, for video calls. UI thread.
class IChannelProvider
{
public:
    // Registers client for channel and asks the service to join it.
    virtual void joinChannel(QString channel, IChannelClient* client) = 0;
    // Drops the registration and asks the service to leave.
    virtual void leaveChannel(QString channel) = 0;
    // Sends message to the other members of channel.
    virtual void sendMessage(QString channel, QString const& message) = 0;

protected:
    // Not deleted through the interface.
    ~IChannelProvider() = default;
};

} // namespace core::network::web_socket
