// The effect catalogue facade's pack downloads: the root's pack download manager, followed per pack ID.

#include "core/core/core.h"
#include "core/facade/effect_catalog.h"
#include "libcore/video/effects/effect_pack_download_manager.h"

#include <QPointer>

#include <map>
#include <memory>

namespace core::facade {

namespace {

using core::video::effects::EffectPackDownloadManager;
using core::video::effects::IProgress;

QString const packDownloadsName = QStringLiteral("vz_pack_downloads");

// The root's download manager and the downloads started through the facade, each held until it ends.
class PackDownloads : public QObject
{
public:
    PackDownloads(EffectPackDownloadManager* manager, QObject* parent) : QObject(parent), manager(manager)
    {
        setObjectName(packDownloadsName);
    }

    QPointer<EffectPackDownloadManager> manager;
    // By pack ID; an entry goes when its download reports its end.
    std::map<int, std::shared_ptr<IProgress>> running;
};

} // namespace

void EffectCatalog::setUpPackDownloads(core::Core& root)
{
    new PackDownloads(root.effectPackDownloadManager(), this);
}

EffectCatalog::PackDownloadStart EffectCatalog::startPackDownload(int packId)
{
    auto* const downloads = findChild<PackDownloads*>(packDownloadsName, Qt::FindDirectChildrenOnly);
    EffectPackDownloadManager* const manager = downloads ? downloads->manager.data() : nullptr;
    std::optional<EffectPackRecord> const record = manager ? pack(packId) : std::nullopt;
    if (!record || !record->downloadable || record->downloadUrl.isEmpty())
        return PackDownloadStart::NotDownloadable;
    if (manager->progressOf(packId))
        return PackDownloadStart::AlreadyRunning;

    // The manager refuses addresses off the store's host, in clear to other machines, and bodies beyond its bound.
    std::shared_ptr<IProgress> const progress = manager->download(packId);
    if (!progress)
        return PackDownloadStart::AddressRefused;

    // A record of an earlier download of the pack that never ended (its address was downloaded anew elsewhere,
    // which silences it) is replaced.
    if (auto const old = downloads->running.find(packId); old != downloads->running.end()) {
        disconnect(old->second.get(), nullptr, this, nullptr);
        downloads->running.erase(old);
    }
    downloads->running[packId] = progress;
    // Progress comes from this thread, the end from the manager's worker: both reach the signals queued.
    connect(
        progress.get(), &IProgress::progress, this,
        [this, packId](qint64 downloaded, qint64 total) {
            emit packDownloadProgressChanged(packId, downloaded, total > 0 ? total : -1);
        },
        Qt::QueuedConnection);
    IProgress* const followed = progress.get();
    connect(
        followed, &IProgress::finished, this,
        [this, packId, followed](bool success) {
            if (auto* const owner = findChild<PackDownloads*>(packDownloadsName, Qt::FindDirectChildrenOnly)) {
                auto const it = owner->running.find(packId);
                if (it != owner->running.end() && it->second.get() == followed)
                    owner->running.erase(it);
            }
            emit packDownloadFinished(packId, success);
        },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        this, [this, packId] { emit packDownloadStarted(packId); }, Qt::QueuedConnection);
    return PackDownloadStart::Started;
}

std::optional<EffectCatalog::PackDownloadProgress> EffectCatalog::packDownloadProgress(int packId) const
{
    auto* const downloads = findChild<PackDownloads*>(packDownloadsName, Qt::FindDirectChildrenOnly);
    EffectPackDownloadManager* const manager = downloads ? downloads->manager.data() : nullptr;
    if (!manager || packId < 0)
        return std::nullopt;
    std::shared_ptr<IProgress> const progress = manager->progressOf(packId);
    if (!progress)
        return std::nullopt;
    PackDownloadProgress values;
    qint64 downloaded = 0;
    qint64 total = 0;
    progress->currentProgress(downloaded, total);
    values.downloaded = downloaded;
    // The manager reports 0 before the size is known.
    values.total = total > 0 ? total : -1;
    return values;
}

} // namespace core::facade
