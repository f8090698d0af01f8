/*
 * Keeps a single process-wide object that owns the NDI library handle, the receivers hub and the
 * finder hub, and forwards calls to the two hubs. The owning pointer changes under a mutex, while
 * an atomic copy lets other threads look the object up without that lock. Construction and
 * teardown run outside the mutex, since both can take long.
 */
#include "libcore/media/ndi/find/explorer.h"

#include "libcore/media/ndi/find/finder_hub.h"
#include "libcore/media/ndi/find/libary.h"
#include "libcore/media/ndi/receive/receivers_hub.h"

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace core::media::ndi {

namespace {

std::mutex instanceMutex;
// Owned; destroyed at exit when still there.
std::unique_ptr<Explorer> ownedInstance;
// Mirrors ownedInstance without owning it; a pointer read from it is good only until
// deinitialize().
std::atomic<Explorer*> currentInstance{nullptr};

} // namespace

struct Explorer::Impl
{
    Explorer* owner = nullptr;
    video::ICore* core = nullptr;
    // In the order of construction; destroyed in reverse, the runtime last.
    std::unique_ptr<Libary> library;
    std::unique_ptr<ReceiversHub> receiversHub;
    std::unique_ptr<FinderHub> finderHub;
};

void Explorer::initialize(video::ICore* core)
{
    {
        std::lock_guard<std::mutex> lock(instanceMutex);
        if (ownedInstance)
            throw std::runtime_error("NDI explorer already initialize");
    }
    // Built without the lock: it loads the runtime from disk.
    auto explorer = std::make_unique<Explorer>(core);
    // Checked again because the mutex was free during construction: if another call stored its
    // explorer meanwhile, this one throws and its own explorer is destroyed.
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (ownedInstance)
        throw std::runtime_error("NDI explorer already initialize");
    ownedInstance = std::move(explorer);
    currentInstance = ownedInstance.get();
}

void Explorer::deinitialize()
{
    std::unique_ptr<Explorer> explorer;
    {
        std::lock_guard<std::mutex> lock(instanceMutex);
        if (!ownedInstance)
            throw std::runtime_error("NDI explorer already deinitialize");
        // Cleared before teardown starts, so instance() gives null while the hubs are being
        // destroyed.
        currentInstance = nullptr;
        explorer = std::move(ownedInstance);
    }
    // Receivers' threads are joined here, outside the lock.
    explorer.reset();
}

Explorer* Explorer::instance()
{
    return currentInstance;
}

Explorer::Explorer(video::ICore* core) : d(std::make_unique<Impl>())
{
    d->owner = this;
    d->core = core;
    // Comes first, since the hubs use the runtime it brings up; a failed start only logs, and
    // construction goes on.
    d->library = std::make_unique<Libary>();
    d->receiversHub = std::make_unique<ReceiversHub>(core);
    d->finderHub = std::make_unique<FinderHub>();
}

Explorer::~Explorer()
{
    d->finderHub.reset();
    d->receiversHub.reset();
    d->library.reset();
}

std::shared_ptr<ReceiverClient> Explorer::connectToReceiver(QString const& name)
{
    return d->receiversHub->connectToReceiver(name);
}

void Explorer::disconnectFromReceiver(std::shared_ptr<ReceiverClient> const& client)
{
    d->receiversHub->disconnectFromReceiver(client);
}

std::shared_ptr<Notifier> Explorer::subscribeOnSourcesChanges()
{
    return d->finderHub->subscribeOnSourcesChanges();
}

void Explorer::unsubscribeFromSourcesChanges(std::shared_ptr<Notifier> const& notifier)
{
    d->finderHub->unsubscribeFromSourcesChanges(notifier);
}

QStringList Explorer::sources() const
{
    return d->finderHub->sources();
}

bool Explorer::isSearching() const
{
    return d->finderHub->isPolling();
}

} // namespace core::media::ndi
