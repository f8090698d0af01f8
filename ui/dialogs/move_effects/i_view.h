#pragma once

#include "ui/tools/effects/effect_item_model.h"
#include "ui/tools/effects/effect_pack_model.h"

#include <list>
#include <set>
#include <vector>

namespace ui::dialogs::move_effects {

// What the move-effects presenter asks of its page. Every call with a `destination` flag acts on the destination
// column ("Move To...") when it is true and on the source column ("Move From...") when it is false.
class IView
{
public:
    virtual ~IView() = default;

    // The column's pack list box: one enabled row per pack, in list order, named and pin-marked as the pack is.
    virtual void setPacks(std::list<tools::effects::pack::InfoPtr> const& packs, bool destination) = 0;
    // Makes the pack's row current; a pack the list box does not hold makes no row current.
    virtual void selectPack(tools::effects::pack::InfoPtr const& pack, bool destination) = 0;
    // Writes the pack's row again (its present name and pin) with the enabled flag, keeping the current row;
    // nothing for a pack the list box does not hold.
    virtual void updatePack(tools::effects::pack::InfoPtr const& pack, bool enabled, bool destination) = 0;
    virtual void setPackPinned(tools::effects::pack::InfoPtr const& pack, bool pinned, bool destination) = 0;

    // The column's grid.
    virtual void setEffects(std::vector<tools::effects::ItemPtr> const& items, bool destination) = 0;
    virtual void insertEffect(tools::effects::ItemPtr const& item, int index, bool destination) = 0;
    virtual void removeEffect(tools::effects::ItemPtr const& item, bool destination) = 0;
    virtual void setScrollPosition(int position, bool destination) = 0;
    virtual int scrollPosition(bool destination) const = 0;

    // The selection marks of the source grid.
    virtual void addSelectedEffect(tools::effects::ItemPtr const& item) = 0;
    virtual void removeSelectedEffect(tools::effects::ItemPtr const& item) = 0;
    virtual void setSelectedEffects(std::set<tools::effects::ItemPtr> const& items) = 0;

    // The bottom bar with the counts and the Move and Cancel buttons.
    virtual void setMoveBarVisible(bool visible) = 0;
    virtual void setMovableCount(int count) = 0;
    virtual void setSelectedCount(int count) = 0;

    virtual void requestClose() = 0;
};

} // namespace ui::dialogs::move_effects
