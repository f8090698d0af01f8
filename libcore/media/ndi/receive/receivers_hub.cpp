/*
 * Makes a receiver and a client for each connection and keeps the pair in a map until the client
 * is disconnected or the hub goes. Starting, stopping and destroying receivers happens outside the
 * mutex, since ending one waits for its thread.
 */
#include "libcore/media/ndi/receive/receivers_hub.h"

#include "libcore/media/ndi/receive/receiver.h"
#include "libcore/media/ndi/receive/receiver_client.h"

#include <mutex>

#include <map>

namespace core::media::ndi {

struct ReceiversHub::Impl
{
    ReceiversHub* owner = nullptr;
    video::ICore* core = nullptr;
    std::mutex mutex;
    // Keyed by the client's pointer, so disconnecting needs the very client that connecting
    // returned; the entry also keeps that client alive.
    std::map<std::shared_ptr<ReceiverClient>, std::shared_ptr<Receiver>> connections;
};

ReceiversHub::ReceiversHub(video::ICore* core) : d(std::make_unique<Impl>())
{
    d->owner = this;
    d->core = core;
}

ReceiversHub::~ReceiversHub()
{
    std::map<std::shared_ptr<ReceiverClient>, std::shared_ptr<Receiver>> connections;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        connections.swap(d->connections);
    }
    // Each receiver's thread is joined here, without the lock.
    connections.clear();
}

std::shared_ptr<ReceiverClient> ReceiversHub::connectToReceiver(QString const& name)
{
    auto receiver = std::make_shared<Receiver>(d->core, name, Bandwidth::Highest);
    auto client = std::make_shared<ReceiverClient>(receiver);
    // A failed receiver is not stored: it dies on return, and the client's weak pointer expires
    // with it.
    if (receiver->state() != 0) {
        {
            std::lock_guard<std::mutex> lock(d->mutex);
            d->connections[client] = receiver;
        }
        receiver->startToReceive();
    }
    return client;
}

void ReceiversHub::disconnectFromReceiver(std::shared_ptr<ReceiverClient> const& client)
{
    std::shared_ptr<Receiver> removed;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        auto const found = d->connections.find(client);
        if (found == d->connections.end())
            return;
        // Moved out first, so that erasing the entry destroys no receiver under the lock.
        removed = std::move(found->second);
        d->connections.erase(found);
    }
    // The receiver's thread ends here, outside the lock.
    removed.reset();
}

} // namespace core::media::ndi
