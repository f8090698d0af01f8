/*
 * Keeps one hub per remote device id in a locked map and ties the hubs' lifetime to the clients
 * attached to them. createClient() only makes a client; connectClient() attaches it and starts the
 * channel if the hub is new. The shared pointer's deleter detaches the client again and takes an
 * emptied hub down. Hubs are taken out of the map under the lock but disconnected after it is
 * released.
 */
#include "libcore/media/p2p/phone/factory.h"

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/p2p/channel/transport.h"
#include "libcore/media/p2p/phone/client.h"
#include "libcore/misc/identity.h"

#include <QMutex>
#include <QMutexLocker>

#include <map>
#include <stdexcept>

namespace core::media::p2p::factory {

namespace {

constexpr char const* kDevicesField = "devices";

// The device container: no values of its own, one child object per device, linked under the device id.
class HubCreatingWrapper : public core::AppSettingsObject
{
public:
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

class P2pClientFactory : public core::AppSettingsObject
{
public:
    explicit P2pClientFactory(HubServices const& services) : services(services) {}

    ~P2pClientFactory() override
    {
        // Swapping the map out lets the disconnects run without the lock, while the local map
        // keeps the hubs alive until they are done.
        std::map<QString, std::shared_ptr<Hub>> left;
        {
            QMutexLocker lock(&mutex);
            left.swap(hubs);
        }
        for (auto& [id, hub] : left)
            hub->disconnect();
    }

    void loadFromSettings() override
    {
        int const id = getObjectID(kDevicesField);
        if (id != -1)
            devices.load(id);
        else
            saveToSettings(false); // a first start: make the container and link it, so devices can be stored
    }

    bool saveToSettings(bool full) override
    {
        // The container is saved first because the link below stores its ID.
        if (!devices.save(full))
            return false;
        return setObjectID(kDevicesField, devices.ID(), false);
    }

    // The hub of the client's device, made from the device's stored settings (or new ones).
    std::shared_ptr<Hub> createHub(Client* client)
    {
        int const id = devices.getObjectID(client->toDeviceId());
        auto const hub =
            std::make_shared<Hub>(services, client->fromDeviceId(), client->toDeviceId(), client->toDeviceApiVersion());
        // No object is linked for this device yet, so the hub is saved to get an ID, which is then
        // linked under the device id. If that save fails, the hub is still returned and works
        // unlinked.
        if (id == -1) {
            if (hub->save(false))
                devices.setObjectID(client->toDeviceId(), hub->ID(), false);
        } else {
            hub->load(id);
        }
        return hub;
    }

    HubServices const services;
    QMutex mutex;
    std::map<QString, std::shared_ptr<Hub>> hubs;
    HubCreatingWrapper devices;
};

// Null before initialize() and after deinitialize(); functions that need a factory throw through
// requireFactory(), the others return early.
P2pClientFactory* g_factory = nullptr;

void requireFactory()
{
    if (!g_factory)
        throw std::runtime_error("p2p factory is not initialized");
}

// The client's last owner let go: detach it from its hub, and take the hub down when it was the last client.
void removeClient(Client* client)
{
    if (!g_factory) {
        VZ_LOG(P7::Debug, vz::log::Channel::Media) << "WARNING!: remove p2p client after factory";
        delete client;
        return;
    }
    std::shared_ptr<Hub> emptied;
    {
        QMutexLocker lock(&g_factory->mutex);
        auto const found = g_factory->hubs.find(client->toDeviceId());
        if (found != g_factory->hubs.end()) {
            std::shared_ptr<Hub> const hub = found->second;
            // The hub holds raw client pointers, so the client must leave it before being deleted.
            // With clients A and B on one device, deleting A keeps the hub; deleting B empties it,
            // and it is erased and disconnected. A client that was never attached is ignored by
            // the hub, whose other clients keep it in the map.
            hub->removeClient(client);
            if (hub->isEmpty()) {
                emptied = hub;
                g_factory->hubs.erase(found);
            }
        }
    }
    delete client;
    // Outside the factory's lock: the channel's teardown reports back through the hub.
    if (emptied)
        emptied->disconnect();
}

} // namespace

void initialize(HubServices const& services)
{
    if (g_factory)
        return;
    channel::transport::initialize();
    auto* const created = new P2pClientFactory(services);
    created->initFromRoot(kSettingsRoot);
    g_factory = created;
}

void deinitialize()
{
    channel::transport::deinitialize();
    delete g_factory;
    g_factory = nullptr;
}

bool isInitialized()
{
    return g_factory != nullptr;
}

QSharedPointer<Client> createClient(QString const& deviceId, bool isVideoCall, int apiVersion)
{
    Q_UNUSED(isVideoCall);
    requireFactory();
    // The deleter does the detaching, so the client must be destroyed only through this pointer
    // and its copies.
    return QSharedPointer<Client>(new Client(core::misc::userId(), deviceId, apiVersion), &removeClient);
}

void connectClient(Client* client)
{
    requireFactory();
    std::shared_ptr<Hub> created;
    {
        QMutexLocker lock(&g_factory->mutex);
        auto const found = g_factory->hubs.find(client->toDeviceId());
        if (found != g_factory->hubs.end()) {
            // A later client joins the running hub, which hands it the current state, so connect()
            // is not called again.
            found->second->addClient(client);
            client->setParent(found->second);
            return;
        }
        created = g_factory->createHub(client);
        // Attached before connect(), so the first client receives state changes and errors from
        // the very start of the connection.
        created->addClient(client);
        g_factory->hubs.emplace(client->toDeviceId(), created);
        client->setParent(created);
    }
    created->connect();
}

void disconnectClient(Client* client)
{
    if (!g_factory) {
        VZ_LOG(P7::Debug, vz::log::Channel::Media) << "WARNING!: remove p2p client after factory";
        return;
    }
    std::shared_ptr<Hub> hub;
    {
        QMutexLocker lock(&g_factory->mutex);
        auto const found = g_factory->hubs.find(client->toDeviceId());
        if (found == g_factory->hubs.end())
            return;
        // This copy keeps the hub alive past the erase, which may drop its last other owner. The
        // hub goes down for every client of the device, and a later connectClient() builds a new
        // one.
        hub = found->second;
        g_factory->hubs.erase(found);
    }
    hub->disconnect();
}

std::shared_ptr<Hub> hubOf(QString const& deviceId)
{
    if (!g_factory)
        return {};
    QMutexLocker lock(&g_factory->mutex);
    auto const found = g_factory->hubs.find(deviceId);
    // The caller shares ownership, so the hub stays valid for it even after leaving the map.
    return found == g_factory->hubs.end() ? nullptr : found->second;
}

} // namespace core::media::p2p::factory
