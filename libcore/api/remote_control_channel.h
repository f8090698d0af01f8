#pragma once

#include "libcore/api/i_data_channel.h"
#include "libcore/media/remote_control/i_client.h"

namespace core::api {
class Manager;
}

namespace core::media::remote_control {

// The remote-control API's channel to a phone: while one remote-control client of the phone link is connected, the
// channel is admitted by the API manager, hands it the client's texts and carries its answers and notifications
// back. Texts from any client but the connected one are dropped, and so are answers while none is connected. A null
// manager admits nothing; the client is still kept. UI thread only.
class ApiChannel : public core::api::IDataChannel, public IServerCallback
{
    Q_OBJECT

public:
    explicit ApiChannel(core::api::Manager* manager);
    // Leaves the manager when a client is still connected.
    ~ApiChannel() override;
    ApiChannel(ApiChannel const&) = delete;
    ApiChannel& operator=(ApiChannel const&) = delete;

    void sendData(QString const& text) override;

    // A second client replaces the first, which is told nothing more.
    void onRemoteControlClientConnected(IClient* client) override;
    // Only the connected client's departure counts.
    void onRemoteControlClientDisconnected(IClient* client) override;
    void onRemoteControlClientCommand(IClient* client, QString const& text) override;

    bool hasClient() const;

private:
    core::api::Manager* const m_manager;
    IClient* m_client = nullptr;
};

} // namespace core::media::remote_control
