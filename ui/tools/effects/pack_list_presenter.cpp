/*
 * Connects the pack list to the effect manager in both directions. A row's request is checked
 * against the catalogue and then passed to the manager or the host; the list is not touched at
 * that point. When the catalogue reports an added, removed or pinned pack, update() reads the
 * whole list again and hands it to the view.
 */
#include "ui/tools/effects/pack_list_presenter.h"

#include "ui/tools/effects/effect_manager.h"
#include "ui/tools/effects/pack_list_view.h"

namespace ui::tools::effects::pack {

class ListPresenter::Impl
{
public:
    // The collector is null when there is no manager. Every path that calls the manager first
    // passes isAllEffects() or isHeld(), which are false without a collector, so the manager is
    // not dereferenced when null.
    Impl(ListPresenter* owner, ListView* view, EffectManager* manager)
        : owner(owner), view(view), manager(manager), packs(manager ? manager->packInfoCollector() : nullptr)
    {}

    bool isAllEffects(InfoPtr const& info) const
    {
        return info && packs && info == packs->embeddedPackInfo(core::facade::EmbeddedEffectPack::AllEffects);
    }

    // The pack is still one of the catalogue's: a record of a removed pack stays valid for whoever holds it.
    bool isHeld(InfoPtr const& info) const { return info && packs && packs->infoFromPackID(info->packID()) == info; }

    // Hands over the full list each time; the view matches it to its rows and keeps those of packs
    // still listed.
    void update()
    {
        shown = packs ? packs->listedInfos() : std::list<InfoPtr>();
        view->setInfoList(shown);
    }

    void onMoveTo(InfoPtr const& info)
    {
        // Availability is asked of the pack again, since the row read it only once, when it was
        // made.
        if (isHeld(info) && info->isMoveToAvailable())
            emit owner->moveEffectsRequest(info->packID());
    }

    void onPin(InfoPtr const& info, bool pin)
    {
        // Tested first because "All Effects" is pinned through its enum value, while other packs
        // go by their id.
        if (isAllEffects(info)) {
            if (pin)
                manager->pinEffectPack(core::facade::EmbeddedEffectPack::AllEffects);
            else
                manager->unpinEffectPack(core::facade::EmbeddedEffectPack::AllEffects);
        } else if (isHeld(info)) {
            if (pin)
                manager->pinEffectPack(info->packID());
            else
                manager->unpinEffectPack(info->packID());
        }
    }

    void onRemove(InfoPtr const& info)
    {
        if (isHeld(info) && info->isRemovable())
            manager->removeEffectPack(info->packID());
    }

    void onBeginEditing(InfoPtr const& info)
    {
        if (isHeld(info))
            view->beginEditing(info);
    }

    // The editor closes first, whatever becomes of the name. If closing makes the field report its
    // end once more, that report carries an empty title and stops at the blank check.
    void onEndEditing(InfoPtr const& info, QString const& title)
    {
        view->endEditing(info);
        if (!isHeld(info))
            return;
        QString const name = title.trimmed();
        // Equality here respects case while isReservedName() does not, and that skips the pack
        // itself. So "rain" can become "Rain", but " Rain " typed for another pack is trimmed and
        // refused while "rain" exists.
        if (name.isEmpty() || name == info->name() || owner->isReservedName(name, info))
            return;
        manager->renameEffectPack(info->packID(), name);
    }

    ListPresenter* const owner;
    ListView* const view;
    EffectManager* const manager;
    InfoCollector* const packs;
    std::list<InfoPtr> shown;
};

ListPresenter::ListPresenter(ListView* view, EffectManager* manager, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, view, manager))
{
    if (InfoCollector* const packs = d->packs) {
        connect(packs, &InfoCollector::added, this, [this] { d->update(); });
        connect(packs, &InfoCollector::removed, this, [this] { d->update(); });
        connect(packs, &InfoCollector::pinnedChanged, this, [this] { d->update(); });
    }
    // Passed straight on to the host, with no step in between.
    connect(view, &ListView::picked, this, &ListPresenter::openRequest);
    connect(view, &ListView::moveToRequest, this, [this](InfoPtr const& info) { d->onMoveTo(info); });
    connect(view, &ListView::pinRequest, this, [this](InfoPtr const& info) { d->onPin(info, true); });
    connect(view, &ListView::unpinRequest, this, [this](InfoPtr const& info) { d->onPin(info, false); });
    connect(view, &ListView::removeRequest, this, [this](InfoPtr const& info) { d->onRemove(info); });
    connect(view, &ListView::beginEditingRequest, this, [this](InfoPtr const& info) { d->onBeginEditing(info); });
    connect(view, &ListView::cancelEditingRequest, this, [this](InfoPtr const& info) { d->view->endEditing(info); });
    connect(view, &ListView::endEditingRequest, this,
            [this](InfoPtr const& info, QString const& title) { d->onEndEditing(info, title); });
    // The signals tell only of later changes, so the first list is fetched here.
    d->update();
}

ListPresenter::~ListPresenter() = default;

// The reference shows the live list, which the next update() replaces; copy it to keep a snapshot.
std::list<InfoPtr> const& ListPresenter::shownInfos() const
{
    return d->shown;
}

bool ListPresenter::isReservedName(QString const& name, InfoPtr const& renamed) const
{
    if (!d->packs)
        return false;
    // The renamed pack is left out by identity, not by name. With a null pack given, nothing is
    // left out and every match counts.
    auto const taken = [&](InfoPtr const& info) {
        return info && info != renamed && info->name().compare(name, Qt::CaseInsensitive) == 0;
    };
    if (taken(d->packs->embeddedPackInfo(core::facade::EmbeddedEffectPack::AllEffects)))
        return true;
    for (InfoPtr const& info : d->packs->orderedInfoList())
        if (taken(info))
            return true;
    return false;
}

} // namespace ui::tools::effects::pack

#include "moc_pack_list_presenter.cpp"
