#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace core::video {
class ICore;
}

namespace core::media::ndi {

class Notifier;
class ReceiverClient;

// The process's one way into NDI: it brings the runtime up, lists the sources (through its finder hub) and
// connects receivers (through its receivers hub). The engine root initialises it at start-up and deinitialises it
// at shutdown; an instance left at process exit is destroyed then.
//
// Threads: initialize, deinitialize and everything of the instance on the UI thread; instance() on any thread.
class Explorer
{
public:
    // Throws std::runtime_error "NDI explorer already initialize" when there is an instance.
    static void initialize(video::ICore* core);
    // Throws std::runtime_error "NDI explorer already deinitialize" when there is none.
    static void deinitialize();
    // Null before initialize() and after deinitialize().
    static Explorer* instance();

    explicit Explorer(video::ICore* core);
    ~Explorer();

    Explorer(Explorer const&) = delete;
    Explorer& operator=(Explorer const&) = delete;

    std::shared_ptr<ReceiverClient> connectToReceiver(QString const& name);
    void disconnectFromReceiver(std::shared_ptr<ReceiverClient> const& client);

    std::shared_ptr<Notifier> subscribeOnSourcesChanges();
    void unsubscribeFromSourcesChanges(std::shared_ptr<Notifier> const& notifier);
    QStringList sources() const;
    // Whether the search for senders runs (while anybody is subscribed).
    bool isSearching() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::ndi
