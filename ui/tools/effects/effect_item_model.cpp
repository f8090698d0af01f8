/*
 * Keeps one shared grid item per catalogue effect in a map by hash and turns the facades' reports,
 * which name an effect by its hash, into signals that carry the item. A report runs through a
 * handler of Impl, which changes the map or the shared EffectInfo first and emits on the owning
 * collector afterwards, so a slot reads the new state. The first fill happens in the constructor
 * without a collector signal, so a user reads effectItems() once and follows the signals from
 * there. The small value classes report their own changes to views that hold just the info.
 */
#include "ui/tools/effects/effect_item_model.h"

#include "core/facade/effect_catalog.h"
#include "core/facade/effects.h"
#include "core/facade/facades.h"

#include <map>

namespace ui::tools::effects {

using core::video::effects::EffectHash;

EffectInfo::EffectInfo(EffectHash const& hash, QString const& name, int packID)
    : m_hash(hash), m_name(name), m_packID(packID)
{}

EffectInfo::~EffectInfo() = default;

EffectHash EffectInfo::hash() const
{
    return m_hash;
}

QString EffectInfo::name() const
{
    return m_name;
}

int EffectInfo::packID() const
{
    return m_packID;
}

bool EffectInfo::isFavourite() const
{
    return m_favourite;
}

bool EffectInfo::isNotify() const
{
    return m_notify;
}

// The new value is stored before the signal goes out, so a slot that calls name() gets it, and a
// slot that writes the same name back ends at the comparison instead of looping. The other
// emitting setters follow the same pattern.
void EffectInfo::setName(QString const& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void EffectInfo::setFavourite(bool favourite)
{
    if (favourite == m_favourite)
        return;
    m_favourite = favourite;
    emit favouriteChanged();
}

void EffectInfo::setNotify(bool notify)
{
    if (notify == m_notify)
        return;
    m_notify = notify;
    emit notifyChanged();
}

void EffectInfo::setPackID(int packID)
{
    m_packID = packID;
}

DownloadInfo::DownloadInfo() = default;

DownloadInfo::~DownloadInfo() = default;

bool DownloadInfo::isDownloading() const
{
    return m_downloading;
}

QString DownloadInfo::name() const
{
    return m_name;
}

int DownloadInfo::downloaded() const
{
    return m_downloaded;
}

int DownloadInfo::size() const
{
    return m_size;
}

void DownloadInfo::setDownloading(bool downloading)
{
    if (downloading == m_downloading)
        return;
    m_downloading = downloading;
    emit downloadingChanged();
}

void DownloadInfo::setName(QString const& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

// Both numbers travel in one signal, so a view never sees the new count beside the old total.
// Starting from 0 and -1, setProgress(0, 500) emits once and a second setProgress(0, 500) emits
// nothing.
void DownloadInfo::setProgress(int downloaded, int size)
{
    if (downloaded == m_downloaded && size == m_size)
        return;
    m_downloaded = downloaded;
    m_size = size;
    emit progressChanged();
}

Item::Item(std::shared_ptr<EffectInfo> const& effect) : m_type(ItemType::Effect), m_effect(effect) {}

Item::Item(std::shared_ptr<DownloadInfo> const& download) : m_type(ItemType::Download), m_download(download) {}

// Leaves both infos null whatever type is passed, so code that needs an info has to test the
// pointer and not type().
Item::Item(ItemType type) : m_type(type) {}

ItemType Item::type() const
{
    return m_type;
}

std::shared_ptr<EffectInfo> Item::effectInfo() const
{
    return m_effect;
}

std::shared_ptr<DownloadInfo> Item::downloadInfo() const
{
    return m_download;
}

bool Item::isNotify() const
{
    return m_effect && m_effect->isNotify();
}

// Holds the map and the report handlers. It is no QObject itself, so its signals go out through
// owner.
class EffectItemCollector::Impl
{
public:
    Impl(EffectItemCollector& owner, core::facade::Facades* facades) : owner(owner), facades(facades) {}

    // The favourite state is set before the item is shared, so this first favouriteChanged reaches
    // nobody. The new-item mark is not part of what is copied from the record: it starts as false.
    static ItemPtr makeItem(core::facade::EffectRecord const& record)
    {
        auto info = std::make_shared<EffectInfo>(record.hash, record.name, record.packId);
        info->setFavourite(record.favourite);
        return std::make_shared<Item>(info);
    }

    // Null means that the hash is not held: the items in the map come from makeItem(), which gives
    // each of them an EffectInfo.
    std::shared_ptr<EffectInfo> infoOf(EffectHash const& hash) const
    {
        auto const known = items.find(hash);
        return known == items.end() ? nullptr : known->second->effectInfo();
    }

    void onAdded(EffectHash const& hash)
    {
        // The report brings just the hash, so name, pack and favourite state are those the
        // catalogue holds now, not those at the time of the report.
        std::optional<core::facade::EffectRecord> const record = facades->effectCatalog().effect(hash);
        // Gone again by the time the report arrived.
        if (!record)
            return;
        ItemPtr const item = makeItem(*record);
        // An effect the catalogue reports again (a pack bringing an effect it holds already) gets a new item; the
        // old one leaves first, so that whatever followed it (a pack's new-item mark, a tile) lets go of it.
        auto const known = items.find(hash);
        if (known != items.end()) {
            ItemPtr const replaced = known->second;
            // From this erase until the new item is stored below, itemFromEffectHash() returns
            // null for the hash; a slot of effectRemoved has to work with the item it is handed.
            items.erase(known);
            emit owner.effectRemoved(replaced);
        }
        items[hash] = item;
        emit owner.effectAdded(item);
    }

    void onDeleted(EffectHash const& hash)
    {
        auto const known = items.find(hash);
        if (known == items.end())
            return;
        // A copy of the pointer, because erase() destroys the map's own and the signal still needs
        // the item.
        ItemPtr const item = known->second;
        items.erase(known);
        emit owner.effectRemoved(item);
    }

    void onRenamed(EffectHash const& hash, QString const& name)
    {
        if (auto const info = infoOf(hash)) {
            info->setName(name);
            emit owner.nameChanged(items.at(hash));
        }
    }

    void onPackChanged(EffectHash const& hash, int packID)
    {
        if (auto const info = infoOf(hash)) {
            // Read before setPackID() overwrites it, since the signal names both ends of the move:
            // from pack 3 to pack 5 it sends 3 and 5, while the item itself already answers 5.
            int const old = info->packID();
            info->setPackID(packID);
            emit owner.packOfEffectChanged(items.at(hash), old, packID);
        }
    }

    void onMarkedNew(EffectHash const& hash)
    {
        if (auto const info = infoOf(hash)) {
            info->setNotify(true);
            // Goes out even if the effect is marked already, unlike in the collector's
            // setNotify(), so receivers must cope with a repeated true.
            emit owner.notifyChanged(items.at(hash), true);
        }
    }

    void onFavourite(EffectHash const& hash, bool favourite)
    {
        if (auto const info = infoOf(hash)) {
            info->setFavourite(favourite);
            emit owner.favouriteChanged(items.at(hash), favourite);
        }
    }

    EffectItemCollector& owner;
    core::facade::Facades* const facades;
    std::map<EffectHash, ItemPtr> items;
};

EffectItemCollector::EffectItemCollector(core::facade::Facades* facades, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(*this, facades))
{
    // Registered ahead of the null check, so that the types can travel in queued connections and
    // QVariant with or without facades.
    qRegisterMetaType<ItemPtr>();
    core::video::effects::registerEffectHashMetaTypes();
    if (!facades)
        return;
    using core::facade::EffectCatalog;
    EffectCatalog* const catalog = &facades->effectCatalog();
    // Both facades report queued already: each change arrives after the catalogue's call returned.
    connect(&facades->effects(), &core::facade::Effects::effectAdded, this,
            [this](EffectHash const& hash) { d->onAdded(hash); });
    connect(&facades->effects(), &core::facade::Effects::effectDeleted, this,
            [this](EffectHash const& hash) { d->onDeleted(hash); });
    connect(catalog, &EffectCatalog::effectRenamed, this,
            [this](EffectHash const& hash, QString const& name) { d->onRenamed(hash, name); });
    connect(catalog, &EffectCatalog::effectPackChanged, this,
            [this](EffectHash const& hash, int packID) { d->onPackChanged(hash, packID); });
    connect(catalog, &EffectCatalog::effectMarkedNew, this, [this](EffectHash const& hash) { d->onMarkedNew(hash); });
    for (core::facade::EffectRecord const& record : catalog->effects())
        d->items.emplace(record.hash, Impl::makeItem(record));
    connect(catalog, &EffectCatalog::favouriteChanged, this,
            [this](EffectHash const& hash, bool favourite) { d->onFavourite(hash, favourite); });
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that class.
EffectItemCollector::~EffectItemCollector() = default;

std::vector<ItemPtr> EffectItemCollector::effectItems() const
{
    std::vector<ItemPtr> listed;
    listed.reserve(d->items.size());
    // Copies the pointers: the list keeps its items alive and stays as it is when the map changes
    // later.
    for (auto const& [hash, item] : d->items)
        listed.push_back(item);
    return listed;
}

ItemPtr EffectItemCollector::itemFromEffectHash(EffectHash const& hash) const
{
    auto const known = d->items.find(hash);
    return known == d->items.end() ? nullptr : known->second;
}

void EffectItemCollector::setNotify(ItemPtr const& item, bool notify)
{
    std::shared_ptr<EffectInfo> const info = item ? item->effectInfo() : nullptr;
    if (!info || info->isNotify() == notify)
        return;
    // The info's own signal comes first, for views that hold just the info; the collector's
    // follows for those that need the item.
    info->setNotify(notify);
    emit notifyChanged(item, notify);
}

} // namespace ui::tools::effects

#include "moc_effect_item_model.cpp"
