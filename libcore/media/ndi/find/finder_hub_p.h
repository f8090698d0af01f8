/*
 * Declares the finder hub's inner object, a QObject so that its timer can call a slot.
 */
#pragma once

#include "libcore/media/ndi/find/finder_hub.h"

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

namespace core::media::ndi {

class Finder;

class FinderHub::Impl : public QObject
{
    Q_OBJECT

public:
    Impl(FinderHub* hub, std::function<QStringList()> list, std::chrono::milliseconds interval);

    QStringList sortedSources() const;

    FinderHub* const owner;
    std::shared_ptr<Finder> finder;
    // May be empty, which counts as no sources.
    std::function<QStringList()> list;
    std::vector<std::shared_ptr<Notifier>> subscribers;
    QTimer updateTimer;
    int interval = 1000;
    // Kept sorted for comparing, and used without the mutex.
    QStringList lastSources;
    mutable QMutex mutex;

public slots:
    void onUpdateTimerTimeout();
};

} // namespace core::media::ndi
