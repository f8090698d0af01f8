#pragma once

#include "ui/tools/effects/effect_item_model.h"
#include "ui/tools/effects/effect_pack_model.h"

#include <QObject>
#include <QString>

#include <map>
#include <set>
#include <vector>

namespace ui::tools::effects {
class EffectManager;
}

namespace ui::dialogs::move_effects {

class IView;

// The logic of the move-effects page: a source column ("All Effects" or a pack) whose effects the user picks, a
// destination pack they move into, the counts of the bottom bar, and the grids following the catalogue. One pack is
// never source and destination at once: its row is disabled in the other column and a request for it is refused.
// "All Effects" can only be a source.
//
// While no destination is set (an ID that names no pack), nothing is counted as movable and Move does nothing.
// It reaches the catalogue only through the effect manager and its collectors. Interface thread only.
class Presenter : public QObject
{
    Q_OBJECT

public:
    Presenter(IView* view, tools::effects::EffectManager* manager);
    ~Presenter() override;

    // Refused (nothing changes) for null, for the other column's pack and for the present one.
    void changeMoveFromPack(tools::effects::pack::InfoPtr const& pack);
    void changeMoveToPack(tools::effects::pack::InfoPtr const& pack);
    void changeMoveFromToAllEffects();
    // An ID that names no pack changes nothing.
    void changeMoveToByID(int packId);

    tools::effects::pack::InfoPtr sourcePack() const;
    tools::effects::pack::InfoPtr destinationPack() const;
    tools::effects::pack::InfoPtr allEffectsPack() const;

    // A click on a source tile: selects an unselected effect, deselects a selected one.
    void onEffectActivated(tools::effects::ItemPtr const& item);
    void select(tools::effects::ItemPtr const& item);
    void unselect(tools::effects::ItemPtr const& item);
    bool isSelected(tools::effects::ItemPtr const& item) const;
    std::set<tools::effects::ItemPtr> const& selection() const;
    void onSelectedChanged();
    // The selected effects that are not in the destination already; 0 without a destination.
    int countAvailableToMove() const;
    // Puts the movable selected effects into the destination and empties the selection.
    void moveSelectedEffects();

    void changeFavourite(tools::effects::ItemPtr const& item, bool favourite);
    void changeEffectName(tools::effects::ItemPtr const& item, QString const& name);
    void changePackPinned(tools::effects::pack::InfoPtr const& pack, bool pinned);

    // The pack's effects in the grids' order; "All Effects" holds every effect, null none.
    std::vector<tools::effects::ItemPtr> collectEffects(tools::effects::pack::InfoPtr const& pack) const;

public slots:
    void onEffectAdded(ui::tools::effects::ItemPtr const& item);
    void onEffectRemoved(ui::tools::effects::ItemPtr const& item);
    void onEffectPackChanged(ui::tools::effects::ItemPtr const& item, int oldPackId, int newPackId);
    void onEffectNameChanged(ui::tools::effects::ItemPtr const& item);
    void onEffectPackPinnedChanged(ui::tools::effects::pack::InfoPtr const& pack);
    // A pack added or renamed: both list boxes are filled again, keeping each column's pack.
    void onEffectPackAdded(ui::tools::effects::pack::InfoPtr const& pack);
    void onEffectPackRemoved(ui::tools::effects::pack::InfoPtr const& pack);

private:
    bool isAllEffects(tools::effects::pack::InfoPtr const& pack) const;
    static int packIdOf(tools::effects::ItemPtr const& item);
    // Whether the pack's column shows the item: "All Effects" shows every effect.
    bool shows(tools::effects::pack::InfoPtr const& pack, tools::effects::ItemPtr const& item) const;
    void fillPackLists();
    void refreshCounts();
    void showEffects(bool destination);

    IView* const m_view;
    tools::effects::EffectManager* const m_manager;
    tools::effects::pack::InfoPtr m_allEffects;
    tools::effects::pack::InfoPtr m_source;
    tools::effects::pack::InfoPtr m_destination;
    std::map<tools::effects::pack::InfoPtr, int> m_sourcePositions;
    std::map<tools::effects::pack::InfoPtr, int> m_destinationPositions;
    std::set<tools::effects::ItemPtr> m_selection;
};

} // namespace ui::dialogs::move_effects
