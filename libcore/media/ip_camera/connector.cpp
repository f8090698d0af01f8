#include "libcore/media/ip_camera/connector.h"

#include "libcore/media/ip_camera/hub.h"
#include "libcore/media/ip_camera/hub_client.h"

#include <QMap>
#include <mutex>

#include <memory>
#include <stdexcept>

namespace core::media::ip_camera {

namespace {

// The map lives only between initializeConnector and deinitializeConnector. Lock order: this mutex, then a hub
// mutex, then a client mutex. Hubs are built and destroyed outside it.
std::mutex g_mutex;
std::unique_ptr<QMap<QString, QSharedPointer<Hub>>> g_hubs;

} // namespace

void initializeConnector()
{
    std::unique_lock<std::mutex> lock(g_mutex);
    if (g_hubs)
        throw std::runtime_error("Connector already initialized");
    g_hubs = std::make_unique<QMap<QString, QSharedPointer<Hub>>>();
}

void deinitializeConnector()
{
    std::unique_ptr<QMap<QString, QSharedPointer<Hub>>> hubs;
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        if (!g_hubs)
            throw std::runtime_error("Connector already deinitialized");
        hubs.swap(g_hubs);
    }
    // The hubs go here, outside the lock: each joins its stream thread.
}

QSharedPointer<IHubClient> connectToCamera(Description const& description, video::ICore* core)
{
    QSharedPointer<Hub> hub;
    QSharedPointer<Hub> replaced;
    QSharedPointer<Hub> spare;
    auto* const client = new HubClient(description.name, description.url);
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        if (!g_hubs) {
            delete client;
            throw std::runtime_error("Connector does not initialized");
        }
        hub = g_hubs->value(description.name);
    }
    if (!hub || hub->state() == StreamState::Failed) {
        // Built outside the lock; another caller may have stored a fresh hub meanwhile, which then wins.
        QSharedPointer<Hub> const fresh(new Hub(description, core));
        std::unique_lock<std::mutex> lock(g_mutex);
        if (!g_hubs) {
            lock.unlock();
            delete client;
            throw std::runtime_error("Connector does not initialized");
        }
        QSharedPointer<Hub> const stored = g_hubs->value(description.name);
        if (!stored || stored->state() == StreamState::Failed) {
            replaced = stored;
            g_hubs->insert(description.name, fresh);
            hub = fresh;
        } else {
            spare = fresh;
            hub = stored;
        }
        hub->addClient(client);
    } else {
        std::unique_lock<std::mutex> lock(g_mutex);
        // Added under the connector lock, so that a concurrent last deleter cannot drop the hub in between.
        if (g_hubs && g_hubs->value(description.name) == hub) {
            hub->addClient(client);
        } else {
            lock.unlock();
            delete client;
            return connectToCamera(description, core);
        }
    }
    // `replaced` and `spare`, when set, are destroyed here, outside the lock.
    return QSharedPointer<IHubClient>(client, &deleterHubClient);
}

void deleterHubClient(IHubClient* client)
{
    if (!client)
        return;
    auto* const hubClient = dynamic_cast<HubClient*>(client);
    QSharedPointer<Hub> dropped;
    if (hubClient) {
        std::unique_lock<std::mutex> lock(g_mutex);
        std::shared_ptr<HubShared> const shared = hubClient->parentShared();
        int remaining = -1;
        if (shared) {
            // Detached from its own hub, which may not be the one stored under its name any more (a replaced
            // failed hub being destroyed on another thread, say): under that hub's mutex, so its destructor never
            // sees a deleted client.
            std::unique_lock<std::mutex> hubLock(shared->mutex);
            if (shared->alive && shared->clients.removeOne(hubClient))
                hubClient->setParentHub(nullptr);
            shared->clientCount = shared->clients.size();
            remaining = shared->clients.size();
        }
        if (g_hubs && remaining == 0) {
            for (auto it = g_hubs->begin(); it != g_hubs->end(); ++it) {
                if (it.value()->shared() == shared) {
                    dropped = it.value();
                    g_hubs->erase(it);
                    break;
                }
            }
        }
    }
    delete client;
    // The hub, when this was its last client, goes here, outside the lock.
    dropped.reset();
}

} // namespace core::media::ip_camera
