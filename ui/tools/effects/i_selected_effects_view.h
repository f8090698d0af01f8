#pragma once

#include "ui/tools/effects/effect_instance_model.h"

#include <QPixmap>
#include <QSize>

#include <vector>

namespace ui::tools::effects {

// What the selected-effects presenter drives: the header's count and menu, and the rows of the applied effects.
class ISelectedEffectsView
{
public:
    virtual ~ISelectedEffectsView() = default;

    virtual void setInstanceCount(int count) = 0;
    virtual void setMenuButtonVisible(bool visible) = 0;
    virtual void setDragAndDropEnabled(bool enabled) = 0;
    // Opens the list's menu with the current order checked.
    virtual void showMenu(bool sortByZOrder) = 0;
    // Shows exactly these top-level rows, in this order.
    virtual void changeViewedInstances(std::vector<InstanceItemPtr> const& items) = 0;
    // Gives the row of the instance, at any depth, its picture; false when no row shows the instance.
    virtual bool changeInstanceThumbnail(InstanceItemPtr const& item, QPixmap const& thumbnail) = 0;
    // The size in which the row shows the instance's picture.
    virtual QSize thumbnailSize(InstanceItemPtr const& item) = 0;
};

} // namespace ui::tools::effects
