#pragma once

#include <QString>

#include <memory>

namespace core::video {
class ICore;
}

namespace core::media::ndi {

class ReceiverClient;

// One receiver per connection, however many connect to the same source: each layer pauses and plays its own.
// The hub holds the only strong reference to each receiver; a receiver that could not be made is not kept, so
// its client reports 0 from the start.
//
// Threads: the UI thread. The mutex guards the connections only; a receiver is stopped and destroyed after it
// was taken out of the map, outside the lock.
class ReceiversHub
{
public:
    explicit ReceiversHub(video::ICore* core);
    // Stops and releases every receiver still connected.
    ~ReceiversHub();

    ReceiversHub(ReceiversHub const&) = delete;
    ReceiversHub& operator=(ReceiversHub const&) = delete;

    std::shared_ptr<ReceiverClient> connectToReceiver(QString const& name);
    void disconnectFromReceiver(std::shared_ptr<ReceiverClient> const& client);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::ndi
