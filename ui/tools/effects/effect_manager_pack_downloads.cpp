// The effects panel manager's pack downloads: started through the catalogue facade, shown in download records.

#include "core/facade/effect_catalog.h"
#include "core/facade/facades.h"
#include "ui/tools/effects/effect_item_model.h"
#include "ui/tools/effects/effect_manager.h"

#include <algorithm>
#include <limits>

namespace ui::tools::effects {

namespace {

QString const feedName = QStringLiteral("vz_pack_download_feed");

int asInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// One record fed from the downloads of one pack; a child of the manager.
class PackDownloadFeed : public QObject
{
public:
    PackDownloadFeed(core::facade::EffectCatalog* catalog, QObject* parent) : QObject(parent), catalog(catalog)
    {
        setObjectName(feedName);
        if (!catalog)
            return;
        connect(catalog, &core::facade::EffectCatalog::packDownloadStarted, this, [this](int id) {
            if (id == packId)
                refresh();
        });
        connect(catalog, &core::facade::EffectCatalog::packDownloadFinished, this, [this](int id, bool) {
            if (id == packId)
                refresh();
        });
        connect(catalog, &core::facade::EffectCatalog::packDownloadProgressChanged, this,
                [this](int id, qint64 downloaded, qint64 total) {
                    if (id != packId)
                        return;
                    std::shared_ptr<DownloadInfo> const record = info.lock();
                    if (!record) {
                        deleteLater();
                        return;
                    }
                    // A report that was on its way when the download ended must not bring the tile back.
                    if (!this->catalog->packDownloadProgress(packId))
                        return;
                    record->setProgress(asInt(downloaded), asInt(total));
                    record->setDownloading(true);
                });
    }

    void refresh()
    {
        std::shared_ptr<DownloadInfo> const record = info.lock();
        if (!record) {
            deleteLater();
            return;
        }
        auto const progress = catalog && packId >= 0 ? catalog->packDownloadProgress(packId) : std::nullopt;
        if (progress) {
            record->setProgress(asInt(progress->downloaded), asInt(progress->total));
            record->setDownloading(true);
            return;
        }
        record->setDownloading(false);
        record->setProgress(0, -1);
    }

    core::facade::EffectCatalog* const catalog;
    int packId = -1;
    std::weak_ptr<DownloadInfo> info;
};

} // namespace

void EffectManager::downloadEffectPack(int packId)
{
    if (!facades() || packId < 0)
        return;
    // Refusals (not offered, an address off the store or in clear to another machine) start nothing, and the
    // record keeps showing no download; a download that runs already is the one the record follows.
    facades()->effectCatalog().startPackDownload(packId);
    // The records of the pack show it at once, so that a second activation finds it running.
    for (QObject* const child : findChildren<QObject*>(feedName, Qt::FindDirectChildrenOnly)) {
        auto* const feed = static_cast<PackDownloadFeed*>(child);
        if (feed->packId == packId)
            feed->refresh();
    }
}

void EffectManager::showPackDownload(int packId, std::shared_ptr<DownloadInfo> const& info)
{
    if (!info)
        return;
    PackDownloadFeed* feed = nullptr;
    for (QObject* const child : findChildren<QObject*>(feedName, Qt::FindDirectChildrenOnly)) {
        auto* const candidate = static_cast<PackDownloadFeed*>(child);
        std::shared_ptr<DownloadInfo> const followed = candidate->info.lock();
        if (followed == info)
            feed = candidate;
        else if (!followed)
            candidate->deleteLater();
    }
    if (!feed) {
        feed = new PackDownloadFeed(facades() ? &facades()->effectCatalog() : nullptr, this);
        feed->info = info;
    }
    feed->packId = packId;
    feed->refresh();
}

} // namespace ui::tools::effects
