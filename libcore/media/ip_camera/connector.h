#pragma once

#include "libcore/media/ip_camera/hub_client.h"
#include "libcore/media/ip_camera/stream.h"

#include <QSharedPointer>

namespace core::video {
class ICore;
}

namespace core::media::ip_camera {

// The process-wide map from camera name to its hub, between initializeConnector and deinitializeConnector.
// Threads: every function may be called from any thread; one mutex guards the map, and no hub is built or
// destroyed while it is held.

// Throws std::runtime_error "Connector already initialized" on a second call.
void initializeConnector();
// Drops the connector's references to all hubs. Throws std::runtime_error "Connector already deinitialized"
// without a connector.
void deinitializeConnector();
// A client of the hub of the description's name, made (or remade, when the stored one has failed) on demand; a hub
// that has not failed is reused as it is. Throws std::runtime_error "Connector does not initialized" without a
// connector.
QSharedPointer<IHubClient> connectToCamera(Description const& description, video::ICore* core);
// The deleter of the pointers connectToCamera gives: detaches the client from its hub, drops the hub from the
// connector when it was its last client, and deletes the client.
void deleterHubClient(IHubClient* client);

} // namespace core::media::ip_camera
