#pragma once

#include "ui/tools/effects/effect_instance_model.h"
#include "ui/tools/effects/effect_item_model.h"

#include <QObject>

#include <map>
#include <memory>
#include <vector>

namespace ui::tools::effects {

class EffectManager;
class ISelectedEffectsView;
class ThumbnailFuture;

// Turns the mirror of the panel's effect stack into the rows of the selected-effects list and carries out what the
// user does there. Two orders: the stack's own, reversed so that the effect applied last stands first (rows may be
// dragged), or by name with the instances of each pack gathered in a foldable group (nothing is dragged). Every
// change goes to the stack through the manager; the rows follow only when the change comes back through the models.
// A group's folded state is kept per stack and pack; a stack without its own settings starts every group unfolded
// and keeps nothing.
//
// Interface thread only.
class SelectedEffectsPresenter : public QObject
{
    Q_OBJECT

public:
    using Items = std::vector<InstanceItemPtr>;

    SelectedEffectsPresenter(ISelectedEffectsView* view, EffectManager* manager);
    ~SelectedEffectsPresenter() override;

    // Follows the models, reads the stored order and shows the rows.
    void init();

    void menuRequested();
    void saveAsPreset();
    bool canSaveEffectAsPreset() const;
    // Hides every instance while any is shown, otherwise shows them all.
    void showHideAllInstances();
    void removeAllInstances();
    void setSortByZOrder(bool byZOrder);
    bool sortByZOrder() const;

    // Groups stand for all of their instances; null items and items of other types are skipped.
    void toggleFavourite(Items const& items);
    void setEnabled(Items const& items, bool enabled);
    void removeInstances(Items const& items);
    // Puts the dragged instance directly above the target's row, or at the bottom without a target.
    void changeItemPosition(InstanceItemPtr const& moved, InstanceItemPtr const& target);
    void expandGroup(InstanceItemPtr const& group);
    void collapseGroup(InstanceItemPtr const& group);
    void requestThumbnail(InstanceItemPtr const& item);

public slots:
    void onInstancesChanged();
    void onInstancesResetted();
    void onInstanceAdded(ui::tools::effects::InstanceItemPtr const& instance);
    void onInstanceRemoved(ui::tools::effects::InstanceItemPtr const& instance);
    void onInstanceEnabledChanged(ui::tools::effects::InstanceItemPtr const& instance);
    void onEffectPackChanged(ui::tools::effects::ItemPtr const& effect, int oldID, int newID);
    void onEffectNameChanged(ui::tools::effects::ItemPtr const& effect);

private:
    InstanceItemPtr createGroup(int packId);
    void resetGroups();
    void setGroupCollapsed(InstanceItemPtr const& group, bool collapsed);
    // Appends the instances, all of one pack, to that pack's group, made when missing; whether the group was made.
    bool appendToGroup(Items const& instances);
    void forgetGroup(int packId);

    ISelectedEffectsView* const m_view;
    EffectManager* const m_manager;
    bool m_sortByZOrder = true;
    std::map<int, InstanceItemPtr> m_groups;
    std::map<InstanceItemPtr, std::shared_ptr<ThumbnailFuture>> m_pendingThumbnails;
};

} // namespace ui::tools::effects
