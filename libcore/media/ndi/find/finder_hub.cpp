/*
 * Polls a source list on a timer and tells subscribers when it changes. The list comes through a
 * function, either the NDI finder's or one passed in, so the comparing and notifying code is the
 * same for both. The timer starts with the first subscriber and stops with the last, while
 * lastSources survives the pause.
 */
#include "libcore/media/ndi/find/finder_hub.h"

#include "libcore/media/ndi/find/finder.h"
#include "libcore/media/ndi/find/finder_hub_p.h"
#include "libcore/media/ndi/find/notifier.h"

#include <QMutexLocker>

#include <algorithm>

namespace core::media::ndi {

FinderHub::Impl::Impl(FinderHub* hub, std::function<QStringList()> sources, std::chrono::milliseconds period)
    : owner(hub), list(std::move(sources)), interval(int(period.count()))
{
    updateTimer.setSingleShot(false);
    updateTimer.setInterval(interval);
    connect(&updateTimer, &QTimer::timeout, this, &Impl::onUpdateTimerTimeout);
}

QStringList FinderHub::Impl::sortedSources() const
{
    QStringList sources = list ? list() : QStringList();
    // Sorting makes order irrelevant: B, A after A, B counts as no change.
    sources.sort(Qt::CaseSensitive);
    return sources;
}

void FinderHub::Impl::onUpdateTimerTimeout()
{
    QStringList const sources = sortedSources();
    // Qt's list equality compares the lengths, then every element.
    if (sources == lastSources)
        return;
    {
        QMutexLocker lock(&mutex);
        for (std::shared_ptr<Notifier> const& subscriber : subscribers)
            subscriber->notify(sources);
    }
    lastSources = sources;
}

FinderHub::FinderHub() : d(std::make_unique<Impl>(this, nullptr, std::chrono::milliseconds(1000)))
{
    d->finder = std::make_shared<Finder>();
    d->list = [finder = d->finder] { return finder->sources(); };
    // The starting list is the baseline, so the first tick reports only what differs from it.
    d->lastSources = d->sortedSources();
}

FinderHub::FinderHub(std::function<QStringList()> sources, std::chrono::milliseconds interval)
    : d(std::make_unique<Impl>(this, std::move(sources), interval))
{
    d->lastSources = d->sortedSources();
}

FinderHub::~FinderHub()
{
    d->updateTimer.stop();
}

std::shared_ptr<Notifier> FinderHub::subscribeOnSourcesChanges()
{
    auto notifier = std::make_shared<Notifier>();
    {
        QMutexLocker lock(&d->mutex);
        d->subscribers.push_back(notifier);
    }
    // A running timer is left alone, since starting it again would put off the next tick. After a
    // pause the first tick compares with the list from before it, so changes made meanwhile are
    // reported then.
    if (!d->updateTimer.isActive())
        d->updateTimer.start(d->interval);
    return notifier;
}

void FinderHub::unsubscribeFromSourcesChanges(std::shared_ptr<Notifier> const& notifier)
{
    bool empty = false;
    {
        QMutexLocker lock(&d->mutex);
        auto& subscribers = d->subscribers;
        subscribers.erase(std::remove(subscribers.begin(), subscribers.end(), notifier), subscribers.end());
        empty = subscribers.empty();
    }
    if (empty)
        d->updateTimer.stop();
}

QStringList FinderHub::sources() const
{
    return d->list ? d->list() : QStringList();
}

bool FinderHub::isPolling() const
{
    return d->updateTimer.isActive();
}

} // namespace core::media::ndi

#include "moc_finder_hub_p.cpp"
