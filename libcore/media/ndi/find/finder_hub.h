#pragma once

#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace core::media::ndi {

class Notifier;

// Shares one finder among all listeners of the source list. While anybody is subscribed it polls the list once a
// second and, when the sorted list differs from the one last handed out, hands the new one to every subscriber in
// subscription order. A new subscriber gets nothing until the list changes: it reads sources() itself.
//
// Threads: made, used and destroyed on the UI thread, where the timer fires and the notifications are emitted.
// The hub's mutex guards the subscribers only and is held while notifying, so a listener must not subscribe or
// unsubscribe from a direct connection to sourceListChanged (the sources facade connects queued).
class FinderHub
{
public:
    FinderHub();
    // A hub over another list (the tests' own), polled at that interval.
    FinderHub(std::function<QStringList()> sources, std::chrono::milliseconds interval);
    ~FinderHub();

    FinderHub(FinderHub const&) = delete;
    FinderHub& operator=(FinderHub const&) = delete;

    std::shared_ptr<Notifier> subscribeOnSourcesChanges();
    // A notifier that is not subscribed changes nothing.
    void unsubscribeFromSourcesChanges(std::shared_ptr<Notifier> const& notifier);
    // Fresh from the runtime, in its order, unsorted.
    QStringList sources() const;
    // Whether the poll timer runs (while anybody is subscribed).
    bool isPolling() const;

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace core::media::ndi
