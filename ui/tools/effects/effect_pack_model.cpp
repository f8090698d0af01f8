/*
 * Keeps one shared record for each pack of the catalogue and keeps those records in step with it.
 * The collector reads the packs when it is built; after that the catalogue's reports reach
 * handlers in its private part, which change the records and containers first and then emit the
 * collector's signal where there is one. The map and the list hold the same records and must
 * change together. The record of all effects lives outside both and joins only the list made for
 * display.
 */
#include "ui/tools/effects/effect_pack_model.h"

#include "core/facade/effect_catalog.h"
#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "ui/helpers/language_change_watch.h"

#include <QCoreApplication>

#include <map>

namespace ui::tools::effects::pack {

namespace {

// The pack of animated pictures is the catalogue's own: nothing is deleted from it or moved into it.
int const gifsCategory = 12;

// Fills the record before anyone can connect to it, so the signals its setters emit here reach
// nobody. The new-item mark is left off.
InfoPtr makeInfo(core::facade::EffectPackRecord const& record)
{
    auto info = std::make_shared<Info>(record.id, record.name);
    bool const own = record.categoryType != gifsCategory;
    info->setRemovable(own);
    info->setMoveToAvailable(own);
    info->setPinned(record.pinned);
    info->setWebPageUrl(record.webPageUrl);
    // Both parts count: a pack marked downloadable but with an empty address is not offered.
    // onDownloadableChanged repeats this condition, so the two must be changed together.
    info->setDownloadable(record.downloadable && !record.downloadUrl.isEmpty());
    return info;
}

} // namespace

Info::Info(int packID, QString const& name) : m_packID(packID), m_name(name) {}

Info::~Info() = default;

int Info::packID() const
{
    return m_packID;
}

QString Info::name() const
{
    return m_name;
}

bool Info::isPinned() const
{
    return m_pinned;
}

bool Info::isRemovable() const
{
    return m_removable;
}

bool Info::isMoveToAvailable() const
{
    return m_moveToAvailable;
}

bool Info::isNotify() const
{
    return m_notify;
}

bool Info::isDownloadable() const
{
    return m_downloadable;
}

QString Info::webPageUrl() const
{
    return m_webPageUrl;
}

void Info::setName(QString const& name)
{
    if (name == m_name)
        return;
    // Stored before the signal, so that a slot asking for the name gets the new one; the other
    // emitting setters keep this order.
    m_name = name;
    emit nameChanged();
}

void Info::setPinned(bool pinned)
{
    if (pinned == m_pinned)
        return;
    m_pinned = pinned;
    emit pinnedChanged();
}

void Info::setNotify(bool notify)
{
    if (notify == m_notify)
        return;
    m_notify = notify;
    emit notifyChanged();
}

void Info::setDownloadable(bool downloadable)
{
    if (downloadable == m_downloadable)
        return;
    m_downloadable = downloadable;
    emit downloadableChanged();
}

void Info::setRemovable(bool removable)
{
    m_removable = removable;
}

void Info::setMoveToAvailable(bool available)
{
    m_moveToAvailable = available;
}

void Info::setWebPageUrl(QString const& url)
{
    m_webPageUrl = url;
}

class InfoCollector::Impl
{
public:
    Impl(InfoCollector& owner, core::facade::Facades* facades) : owner(owner), facades(facades) {}

    core::facade::EffectCatalog* catalog() const { return facades ? &facades->effectCatalog() : nullptr; }

    // Reads the pack as it is when the report arrives; if it has gone from the catalogue by then,
    // nothing is added. For an ID already held, a fresh record takes the old one's place, and
    // whoever still holds the old one gets no further changes through it.
    void onCreated(int packID)
    {
        core::facade::EffectCatalog* const packs = catalog();
        std::optional<core::facade::EffectPackRecord> const record = packs ? packs->pack(packID) : std::nullopt;
        if (!record)
            return;
        InfoPtr const info = makeInfo(*record);
        if (auto const known = byID.find(packID); known != byID.end()) {
            // The list finds the record by pointer, so it has to go before the map entry is
            // overwritten. With 3, 5, 8 listed, a new report for 3 leaves 5, 8, 3.
            ordered.remove(known->second);
            known->second = info;
        } else {
            byID.emplace(packID, info);
        }
        ordered.push_back(info);
        emit owner.added(info);
    }

    void onRenamed(int packID, QString const& name)
    {
        InfoPtr const info = owner.infoFromPackID(packID);
        if (!info)
            return;
        info->setName(name);
        emit owner.nameChanged(info);
    }

    void onRemoved(int packID)
    {
        auto const known = byID.find(packID);
        if (known == byID.end())
            return;
        // This copy keeps the record alive past the erase, for the signal's receivers.
        InfoPtr const info = known->second;
        ordered.remove(info);
        byID.erase(known);
        emit owner.removed(info);
    }

    // Asks the catalogue again instead of using the reported flag, because the address counts too.
    // Listeners learn of it from the record's signal; the collector has none for this.
    void onDownloadableChanged(int packID)
    {
        InfoPtr const info = owner.infoFromPackID(packID);
        core::facade::EffectCatalog* const packs = catalog();
        if (!info || !packs)
            return;
        if (std::optional<core::facade::EffectPackRecord> const record = packs->pack(packID))
            info->setDownloadable(record->downloadable && !record->downloadUrl.isEmpty());
    }

    void onPinned(int packID, bool pinned)
    {
        InfoPtr const info = owner.infoFromPackID(packID);
        if (!info)
            return;
        info->setPinned(pinned);
        emit owner.pinnedChanged(info);
    }

    void onAllEffectsPinned(bool pinned)
    {
        allEffects->setPinned(pinned);
        emit owner.pinnedChanged(allEffects);
    }

    // Fills the name the first time and replaces it on a language change; only the record's own
    // signal tells of it, not the collector's.
    void retranslate() { allEffects->setName(QCoreApplication::translate("EffectTab", "All Effects")); }

    InfoCollector& owner;
    core::facade::Facades* const facades;
    std::map<int, InfoPtr> byID;
    std::list<InfoPtr> ordered;
    InfoPtr allEffects = std::make_shared<Info>(-1, QString());
    // Declared last, so it is destroyed first, while the record its callback renames still exists.
    std::unique_ptr<ui::LanguageChangeWatch> language;
};

InfoCollector::InfoCollector(core::facade::Facades* facades, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(*this, facades))
{
    // Lets the shared record be passed as an argument through queued connections.
    qRegisterMetaType<InfoPtr>();
    if (core::facade::EffectCatalog* const packs = d->catalog()) {
        // Both facades report queued already: each change arrives after the catalogue's call returned.
        connect(&facades->effects(), &core::facade::Effects::effectPackAdded, this,
                [this](int packID) { d->onCreated(packID); });
        connect(packs, &core::facade::EffectCatalog::packRenamed, this,
                [this](int packID, QString const& name) { d->onRenamed(packID, name); });
        connect(packs, &core::facade::EffectCatalog::packRemoved, this, [this](int packID) { d->onRemoved(packID); });
        connect(packs, &core::facade::EffectCatalog::packDownloadableChanged, this,
                [this](int packID, bool) { d->onDownloadableChanged(packID); });
        for (core::facade::EffectPackRecord const& record : packs->packs()) {
            // The first record of an ID wins, so that the map and the list stay one to one.
            if (d->byID.count(record.id))
                continue;
            InfoPtr const info = makeInfo(record);
            d->byID.emplace(record.id, info);
            d->ordered.push_back(info);
        }
        connect(packs, &core::facade::EffectCatalog::packPinnedChanged, this,
                [this](int packID, bool pinned) { d->onPinned(packID, pinned); });
        connect(packs, &core::facade::EffectCatalog::allEffectsPinnedChanged, this,
                [this](bool pinned) { d->onAllEffectsPinned(pinned); });
        d->allEffects->setPinned(packs->isAllEffectsPinned());
    }
    d->language = std::make_unique<ui::LanguageChangeWatch>([this] { d->retranslate(); });
    d->retranslate();
}

InfoCollector::~InfoCollector() = default;

std::list<InfoPtr> InfoCollector::orderedInfoList() const
{
    return d->ordered;
}

// Works on a copy, so the kept order is untouched, while the records in it are the shared ones.
// With packs 3, 5, 8 and only 5 pinned, -1, 3, 5, 8 becomes 5, -1, 3, 8; with -1 pinned as well it
// becomes -1, 5, 3, 8.
std::list<InfoPtr> InfoCollector::listedInfos() const
{
    std::list<InfoPtr> listed = d->ordered;
    listed.push_front(d->allEffects);
    std::list<InfoPtr> pinned;
    for (auto at = listed.begin(); at != listed.end();) {
        if ((*at)->isPinned()) {
            pinned.push_back(*at);
            at = listed.erase(at);
        } else {
            ++at;
        }
    }
    listed.splice(listed.begin(), pinned);
    return listed;
}

InfoPtr InfoCollector::infoFromPackID(int packID) const
{
    auto const known = d->byID.find(packID);
    return known == d->byID.end() ? nullptr : known->second;
}

InfoPtr InfoCollector::embeddedPackInfo(core::facade::EmbeddedEffectPack pack) const
{
    return pack == core::facade::EmbeddedEffectPack::AllEffects ? d->allEffects : nullptr;
}

void InfoCollector::setPackNotify(InfoPtr const& info, bool notify)
{
    if (info)
        info->setNotify(notify);
}

} // namespace ui::tools::effects::pack

#include "moc_effect_pack_model.cpp"
