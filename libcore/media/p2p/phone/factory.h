#pragma once

// Makes the phone link's clients and attaches each to the hub of its remote device, so that the clients of one
// device share one hub and one channel. Keeps the per-device settings (the crop) under the settings root
// "mobile_settings": its field "devices" names the device container, whose fields are the device ids, each naming
// one hub's object.
//
// UI thread only.

#include "libcore/media/p2p/phone/hub.h"

#include <QSharedPointer>
#include <QString>

namespace core::media::p2p {
class Client;
}

namespace core::media::p2p::factory {

// The settings root of the phone link.
inline constexpr char const* kSettingsRoot = "mobile_settings";

// Initialises the transport, creates the factory and binds its settings. Called by the engine root once its
// services exist.
void initialize(HubServices const& services);
// Disconnects every hub, deletes the factory and closes the transport. A client that outlives it is only deleted.
void deinitialize();
bool isInitialized();

// A new client of this desktop for the device, owned by the pointer, whose deleter detaches it from its hub.
// Throws std::runtime_error without a factory. isVideoCall must be false: the phone link knows no other kind.
QSharedPointer<Client> createClient(QString const& deviceId, bool isVideoCall, int apiVersion);
// Attaches the client to its device's hub, creating and connecting the hub for the device's first client. Throws
// std::runtime_error without a factory.
void connectClient(Client* client);
// Removes the client's device hub from the factory and disconnects it; nothing when the device has none.
void disconnectClient(Client* client);

// The hub of the device while the factory holds one, else empty.
std::shared_ptr<Hub> hubOf(QString const& deviceId);

} // namespace core::media::p2p::factory
