#pragma once

#include <QString>

namespace core::media::remote_control {

// A remote-control peer reached through the phone link: the link delivers each API text to the device.
class IClient
{
public:
    virtual ~IClient() = default;
    virtual void sendCommand(QString const& text) = 0;
};

// What the phone link reports of its remote-control client: its arrival, each text it sends and its departure.
// Called on the UI thread.
class IServerCallback
{
public:
    virtual ~IServerCallback() = default;
    virtual void onRemoteControlClientConnected(IClient* client) = 0;
    virtual void onRemoteControlClientDisconnected(IClient* client) = 0;
    virtual void onRemoteControlClientCommand(IClient* client, QString const& text) = 0;
};

} // namespace core::media::remote_control
