#pragma once

#include "ui/tools/effects/effect_item_model.h"
#include "ui/tools/effects/effect_pack_model.h"

#include <QString>

#include <list>
#include <set>
#include <vector>

namespace ui::tools::effects {

// What the effects browser's presenter asks of its view. The pack rows' own actions (pin, remove, rename in place)
// are the pack list's presenter's; this side only says which packs the list shows.
class IEffectsView
{
public:
    virtual ~IEffectsView() = default;

    virtual void setTitle(QString const& title) = 0;
    virtual void setBackVisible(bool visible) = 0;
    virtual void setMoveEffectsButtonVisible(bool visible) = 0;
    virtual void setFavouriteVisible(bool visible) = 0;
    virtual void setFavouriteActive(bool active) = 0;
    // Opens the add menu; "Create New Folder" only when asked.
    virtual void showAddMenu(bool withCreateFolder) = 0;
    virtual void setHelpButtonVisible(bool visible) = 0;
    virtual void setSearchPlaceholder(QString const& text) = 0;
    // Turns the title into the search field, and back (emptying the field).
    virtual void beginSearch() = 0;
    virtual void endSearch() = 0;
    // The not-found page in place of the pack list and the grid.
    virtual void setNotFoundGapVisible(bool visible) = 0;
    // The text the not-found page quotes.
    virtual void setSearchText(QString const& text) = 0;
    virtual void setPacksVisible(bool visible) = 0;
    // The packs of the pack list, in display order.
    virtual void setInfoList(std::list<pack::InfoPtr> const& infos) = 0;
    virtual void setEffectsVisible(bool visible) = 0;
    // The grid's items, in display order.
    virtual void setItems(std::vector<ItemPtr> const& items) = 0;
    // The items whose tiles carry the applied mark.
    virtual void setSelectedEffects(std::set<ItemPtr> const& items) = 0;
};

} // namespace ui::tools::effects
