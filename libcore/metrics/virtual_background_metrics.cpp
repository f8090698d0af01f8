/*
 * Keeps one usage object per registered virtual background and one task per running background
 * download. watch() picks up what exists already and what appears later through the same slots, so
 * both take the same path. Unregistering an instance removes its usage; a finished download is
 * looked up in the library and recorded by name. The two maps follow different thread rules: the
 * usages are reached under the mutex, the downloads without a lock from one thread.
 */
#include "libcore/metrics/virtual_background_metrics.h"

#include "libcore/metrics/action.h"
#include "libcore/metrics/virtual_background_usage.h"
#include "libcore/network/download_task.h"
#include "libcore/video/virtual_background/background_download_manager.h"
#include "libcore/video/virtual_background/background_explorer.h"
#include "libcore/video/virtual_background/i_core.h"
#include "libcore/video/virtual_background/instance_register.h"

#include <utility>
#include <vector>

namespace core::metrics {

namespace vb = core::video::virtual_background;

namespace {

QString const kDownloadCategory = QStringLiteral("DownloadBackground");

} // namespace

VirtualBackgroundMetrics::VirtualBackgroundMetrics(std::shared_ptr<vb::InstanceRegister> instances, vb::ICore* library,
                                                   QObject* parent)
    : QObject(parent), m_register(std::move(instances)), m_library(library)
{
    watch();
}

// Both halves connect first and list afterwards, so that nothing appearing in between is missed.
// For a download seen twice, onDownloadStarted() ignores the task it already holds.
void VirtualBackgroundMetrics::watch()
{
    if (m_register) {
        connect(m_register.get(), &vb::InstanceRegister::instanceRegistered, this,
                &VirtualBackgroundMetrics::onInstaceRegistered, Qt::DirectConnection);
        // Direct, because a queued call could arrive after the instance is destroyed, while its
        // usage still points to it.
        connect(m_register.get(), &vb::InstanceRegister::instanceUnregistered, this,
                &VirtualBackgroundMetrics::onInstaceUnregistered, Qt::DirectConnection);
        // One registered between the connection and the list is made twice; the second usage replaces the first.
        for (vb::IVirtualBackground* const instance : m_register->vbInstances())
            onInstaceRegistered(instance);
    }
    vb::BackgroundDownloadManager* const downloads = m_library ? m_library->backgroundDownloadManager() : nullptr;
    if (downloads) {
        connect(downloads, &vb::BackgroundDownloadManager::started, this, &VirtualBackgroundMetrics::onDownloadStarted);
        for (QString const& id : downloads->downloadingBackgroundIDs())
            onDownloadStarted(id);
    }
}

VirtualBackgroundMetrics::~VirtualBackgroundMetrics()
{
    // The connections are cut before the maps are emptied, so that later signals do not reach the
    // slots. QObject's destructor would also disconnect, but only after the members are gone.
    if (m_register)
        m_register->disconnect(this);
    for (auto const& download : m_downloads)
        download.second->disconnect(this);
    m_downloads.clear();

    std::map<vb::IVirtualBackground*, std::unique_ptr<VirtualBackgroundUsage>> usages;
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        // Taken out under the lock and destroyed after it, so the durations are recorded without
        // holding the mutex.
        usages.swap(m_usages);
    }
    usages.clear();
}

void VirtualBackgroundMetrics::onInstaceRegistered(vb::IVirtualBackground* vbInstance)
{
    if (!vbInstance)
        return;
    auto usage = std::make_unique<VirtualBackgroundUsage>(vbInstance, m_library);
    // Made on the registering thread, which may end long before the usage does.
    if (usage->thread() != thread())
        usage->moveToThread(thread());
    // Declared outside the locked block so that a replaced usage is destroyed only after the mutex
    // is released.
    std::unique_ptr<VirtualBackgroundUsage> replaced;
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        replaced = std::exchange(m_usages[vbInstance], std::move(usage));
    }
}

void VirtualBackgroundMetrics::onInstaceUnregistered(vb::IVirtualBackground* vbInstance)
{
    std::unique_ptr<VirtualBackgroundUsage> usage;
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        auto const found = m_usages.find(vbInstance);
        // An instance without a usage is ignored.
        if (found == m_usages.end())
            return;
        usage = std::move(found->second);
        m_usages.erase(found);
    }
    // Recorded here, outside the mutex.
    usage.reset();
}

void VirtualBackgroundMetrics::onDownloadStarted(QString const& id)
{
    vb::BackgroundDownloadManager* const downloads = m_library ? m_library->backgroundDownloadManager() : nullptr;
    if (!downloads)
        return;
    // The signal carries only the id, so the task is asked for here; it may be null, and then
    // there is nothing to follow.
    std::shared_ptr<core::network::DownloadTask> const task = downloads->task(id);
    if (!task)
        return;
    // A second download of the same background replaces the first: only the new task speaks for the id.
    auto const earlier = m_downloads.find(id);
    if (earlier != m_downloads.end() && earlier->second != task)
        earlier->second->disconnect(this);
    else if (earlier != m_downloads.end())
        return;
    // From here the map shares ownership, which keeps the task alive until it finishes or is
    // replaced.
    m_downloads[id] = task;
    connect(task.get(), &core::network::DownloadTask::finished, this, [this, id] { onDownloadFinished(id); });
    // A task that finished before the connection was made would not signal again, so its state is
    // checked as well. If both the signal and this check fire, the second call finds no entry and
    // returns, and the download is counted once.
    if (task->isFinished())
        onDownloadFinished(id);
}

void VirtualBackgroundMetrics::onDownloadFinished(QString const& id)
{
    auto const found = m_downloads.find(id);
    if (found == m_downloads.end())
        return;
    // Moved into a local so that the task outlives the erased entry: it is still needed for the
    // disconnect and the status.
    std::shared_ptr<core::network::DownloadTask> const task = std::move(found->second);
    m_downloads.erase(found);
    task->disconnect(this);
    if (task->status() != core::network::DownloadTask::Status::Finished)
        return;
    vb::BackgroundExplorer const* const explorer = m_library ? m_library->backgroundExplorer() : nullptr;
    if (!explorer)
        return;
    vb::BackgroundInfo info = explorer->info(id);
    // The catalogue knows a download by its file's name, which carries the id made safe for a file name.
    if (!info.isValid())
        info = explorer->info(vb::plainId(id));
    if (info.isValid())
        Action const invoked(info.name, ActionTrackingType::Invoke, kDownloadCategory);
}

} // namespace core::metrics

#include "moc_virtual_background_metrics.cpp"
