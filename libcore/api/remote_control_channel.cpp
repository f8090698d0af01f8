/*
 * Joins one phone client to the API manager: the client's texts leave through receivedData, and
 * what the manager passes to sendData goes back to that client. m_client is the whole state; with
 * a manager present, non-null also means the channel is registered there.
 */
#include "libcore/api/remote_control_channel.h"

#include "libcore/api/manager.h"
#include "libcore/log/log_wrapper.h"

namespace core::media::remote_control {

ApiChannel::ApiChannel(core::api::Manager* manager) : m_manager(manager) {}

ApiChannel::~ApiChannel()
{
    // The manager holds a raw pointer to the channel, which would dangle after this.
    if (m_client && m_manager)
        m_manager->disconnectChannel(this);
}

void ApiChannel::sendData(QString const& text)
{
    if (m_client)
        m_client->sendCommand(text);
}

void ApiChannel::onRemoteControlClientConnected(IClient* client)
{
    if (!client)
        return;
    // Read before m_client changes: each connectChannel files the channel under a fresh token,
    // while disconnectChannel removes just one.
    bool const admitted = m_client != nullptr;
    m_client = client;
    // The manager admits a channel once: a client that replaces another keeps the session of the channel.
    if (m_manager && !admitted)
        m_manager->connectChannel(this);
}

void ApiChannel::onRemoteControlClientDisconnected(IClient* client)
{
    if (!client || client != m_client)
        return;
    m_client = nullptr;
    if (m_manager)
        m_manager->disconnectChannel(this);
}

void ApiChannel::onRemoteControlClientCommand(IClient* client, QString const& text)
{
    if (!client || client != m_client) {
        VZ_LOG(P7::Warning, vz::log::Channel::Network)
            << "A remote-control text of " << text.size()
            << " characters came from a client of the phone link that is not the connected one: dropped";
        return;
    }
    emit receivedData(text);
}

bool ApiChannel::hasClient() const
{
    return m_client != nullptr;
}

} // namespace core::media::remote_control

#include "moc_remote_control_channel.cpp"
