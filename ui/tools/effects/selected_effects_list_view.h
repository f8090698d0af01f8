#pragma once

#include "ui/tools/effects/effect_instance_model.h"

#include <QPixmap>
#include <QWidget>

#include <vector>

namespace ui::tools::effects {

class SelectedEffectsPresenter;

// The rows of the selected effects, in a drag-and-drop container: a row per instance and, for a group, a foldable
// section with a nested list of its own. Rows stay per item across row lists, so a new order moves the same widgets.
// A drop only asks the presenter; the new order comes back from it.
class SelectedEffectsListView : public QWidget
{
    Q_OBJECT

public:
    explicit SelectedEffectsListView(SelectedEffectsPresenter* presenter);
    ~SelectedEffectsListView() override;

    void changeViewedInstances(std::vector<InstanceItemPtr> const& items);
    // Here first, then depth first in the nested lists; whether a row took the picture.
    bool changeInstanceThumbnail(InstanceItemPtr const& item, QPixmap const& thumbnail);
    void setDragAndDropEnabled(bool enabled);
    void setLeftPadding(int padding);
    // The row (an effect's row or a group's section) of the item shown in this list, null for none.
    QWidget* rowOf(InstanceItemPtr const& item) const;
    // The items of this list's rows, top to bottom.
    std::vector<InstanceItemPtr> shownItems() const;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::tools::effects
