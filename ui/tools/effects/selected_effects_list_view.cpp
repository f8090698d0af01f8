/*
 * Keeps the widgets of the selected effects in step with a list of items. changeViewedInstances
 * compares the new items with the map of entries, reuses the widgets of those still listed, builds
 * the others and then hands the container the new order. A group's section holds another list of
 * this kind, so padding, drag state and pictures are passed down through the nested lists. Buttons
 * and drops go to the presenter, while changes in effects, instances and groups reach the widgets
 * through signals connected when a row is built.
 */
#include "ui/tools/effects/selected_effects_list_view.h"

#include "ui/common/types/dpi.h"
#include "ui/containers/drag_and_drop/container.h"
#include "ui/containers/drag_and_drop/dragable_simple_wrapper.h"
#include "ui/tools/effects/effect_item_model.h"
#include "ui/tools/effects/expander.h"
#include "ui/tools/effects/selected_effect_widget.h"
#include "ui/tools/effects/selected_effects_presenter.h"

#include <QVBoxLayout>

#include <map>

namespace ui::tools::effects {

namespace dnd = ui::containers::drag_and_drop;

class SelectedEffectsListView::Impl : public QObject
{
public:
    // Either row is set, for an instance, or group and list together, for a group. The id is the
    // one the container gave the row, or the wrapper around the group's section.
    struct Entry
    {
        int id = -1;
        SelectedEffectWidget* row = nullptr;
        Expander* group = nullptr;
        SelectedEffectsListView* list = nullptr;
    };

    Impl(SelectedEffectsListView* owner, SelectedEffectsPresenter* presenter) : owner(owner), presenter(presenter)
    {
        container = new dnd::Container(nullptr);
        container->setAutoOrderMode(false);
        // Queued, because the presenter's answer may rebuild the rows and so delete dragables
        // while the container is still emitting the signal.
        connect(container, &dnd::Container::wantToChangePosition, this, &Impl::onWantedToMove, Qt::QueuedConnection);
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The layout makes the owner the container's parent, so the Impl keeps only a bare pointer
        // and does not delete it.
        layout->addWidget(container);
    }

    // The steps add up through nesting. With padding 0 an instance's row gets 16 dpx, a group's
    // list gets 24, and the rows in that list get 24 + 16 = 40.
    void applyPadding(Entry const& entry) const
    {
        if (entry.list)
            entry.list->setLeftPadding(padding + int(24_dpx));
        else if (entry.row)
            entry.row->setLeftPadding(padding + int(16_dpx));
    }

    SelectedEffectWidget* createSelectedEffectView(InstanceItemPtr const& item)
    {
        auto* const row = new SelectedEffectWidget;
        std::shared_ptr<InstanceInfo> const info = item->info();
        std::shared_ptr<EffectInfo> const effect = info->effectInfo();
        if (effect) {
            // The lambda shares ownership of the effect and the row is the context object, so the
            // effect lives at least as long as the row and the connection ends with the row.
            connect(effect.get(), &EffectInfo::nameChanged, row, [row, effect] { row->setTitle(effect->name()); });
            row->setTitle(effect->name());
            connect(effect.get(), &EffectInfo::favouriteChanged, row,
                    [row, effect] { row->setFavourite(effect->isFavourite()); });
            row->setFavourite(effect->isFavourite());
        }
        connect(info.get(), &InstanceInfo::enabledChanged, row,
                [row, info] { row->setItemEnabled(info->isEnabled()); });
        row->setItemEnabled(info->isEnabled());

        connect(row, &SelectedEffectWidget::toggleFavouriteRequested, this,
                [this, item] { presenter->toggleFavourite({item}); });
        // The state is read when the button is pressed, not when the row is built, so each press
        // asks for the opposite of the current state.
        connect(row, &SelectedEffectWidget::toggleVisibilityRequested, this,
                [this, item] { presenter->setEnabled({item}, !item->info()->isEnabled()); });
        connect(row, &SelectedEffectWidget::removeRequested, this,
                [this, item] { presenter->removeInstances({item}); });
        return row;
    }

    // Runs once per group widget, since a kept entry skips it. Later changes to the group
    // therefore arrive only through these connections, and itemsChanged lets the nested list
    // follow its members without a rebuild of this list.
    void setUpGroup(Entry const& entry, InstanceItemPtr const& item)
    {
        std::shared_ptr<InstanceGroup> const group = item->group();
        Expander* const expander = entry.group;
        SelectedEffectsListView* const nested = entry.list;
        auto const applyCollapsed = [expander, group] {
            if (group->isCollapsed())
                expander->collapse();
            else
                expander->expand();
        };
        connect(group.get(), &InstanceGroup::collapsedChanged, expander, applyCollapsed, Qt::QueuedConnection);
        connect(
            group.get(), &InstanceGroup::nameChanged, expander,
            [expander, group] { expander->setTitle(group->name()); }, Qt::QueuedConnection);
        connect(
            group.get(), &InstanceGroup::enabledChanged, expander,
            [expander, group] { expander->setItemEnabled(group->isEnabled()); }, Qt::QueuedConnection);
        connect(
            group.get(), &InstanceGroup::itemsChanged, nested,
            [nested, group] { nested->changeViewedInstances(group->items()); }, Qt::QueuedConnection);
        // The signals report changes only, so the present state is applied once by hand. The
        // direct call also gives the nested list its rows before setUpGroup returns.
        applyCollapsed();
        expander->setTitle(group->name());
        expander->setItemEnabled(group->isEnabled());
        nested->changeViewedInstances(group->items());

        // The section's own signals are queued too, as the presenter may cause the section to be
        // removed while it is still emitting.
        connect(
            expander, &Expander::clicked, this,
            [this, item] {
                if (item->group()->isCollapsed())
                    presenter->expandGroup(item);
                else
                    presenter->collapseGroup(item);
            },
            Qt::QueuedConnection);
        connect(
            expander, &Expander::visibleClicked, this,
            [this, item] { presenter->setEnabled({item}, !item->group()->isEnabled()); }, Qt::QueuedConnection);
        connect(
            expander, &Expander::removeClicked, this, [this, item] { presenter->removeInstances({item}); },
            Qt::QueuedConnection);
    }

    // Items are matched by pointer: the same item keeps its widget, while a new item object for
    // the same pack or instance gets a new one.
    void changeViewedInstances(std::vector<InstanceItemPtr> const& items)
    {
        std::map<InstanceItemPtr, Entry> aside;
        // After the swap entries is empty and fills up again in the loop, while aside shrinks to
        // the rows that are no longer listed.
        aside.swap(entries);
        QVector<int> order;
        order.reserve(int(items.size()));
        for (InstanceItemPtr const& item : items) {
            // Null items are skipped, and so is a second mention of an item, which would otherwise
            // put the same id into the order twice.
            if (!item || entries.count(item))
                continue;
            Entry entry;
            auto const kept = aside.find(item);
            if (kept != aside.end()) {
                entry = kept->second;
                aside.erase(kept);
            } else if (item->type() == InstanceItem::Instance && item->info()) {
                entry.row = createSelectedEffectView(item);
                entry.id = container->addDragable(entry.row);
                applyPadding(entry);
            } else if (item->type() == InstanceItem::Group && item->group()) {
                entry.list = new SelectedEffectsListView(presenter);
                // A new list starts with its own default, so it has to be told the drag state that
                // this list was last given.
                entry.list->setDragAndDropEnabled(dragAndDrop);
                entry.group = new Expander;
                entry.group->setContent(entry.list);
                auto* const wrapper = new dnd::DragableSimpleWrapper(nullptr, nullptr);
                wrapper->setWidget(entry.group);
                entry.id = container->addDragable(wrapper);
                applyPadding(entry);
                setUpGroup(entry, item);
            } else {
                // An item of another type, or one without its info or group, gets no row and no
                // place in the order.
                continue;
            }
            order.append(entry.id);
            entries.emplace(item, entry);
        }
        // What is left in aside was not listed again. It goes before the order is set, so that the
        // order names exactly the remaining dragables.
        for (auto const& [item, entry] : aside)
            container->deleteDragable(entry.id, false, false);
        container->setDragableOrder(order);
    }

    // A linear search, as entries is keyed by item. An unknown id gives null.
    InstanceItemPtr itemOf(int id) const
    {
        for (auto const& [item, entry] : entries) {
            if (entry.id == id)
                return item;
        }
        return nullptr;
    }

    void onWantedToMove(int id, int, int dropIndex)
    {
        InstanceItemPtr const moved = itemOf(id);
        QVector<int> const order = container->getDragableOrder();
        // A drop index outside the order, such as one past the last row, gives a null target,
        // which the presenter takes as the bottom of the stack.
        InstanceItemPtr const target =
            dropIndex >= 0 && dropIndex < order.size() ? itemOf(order.at(dropIndex)) : nullptr;
        presenter->changeItemPosition(moved, target);
    }

    SelectedEffectsListView* const owner;
    SelectedEffectsPresenter* const presenter;
    int padding = 0;
    bool dragAndDrop = true;
    dnd::Container* container = nullptr;
    std::map<InstanceItemPtr, Entry> entries;
};

SelectedEffectsListView::SelectedEffectsListView(SelectedEffectsPresenter* presenter) : d(new Impl(this, presenter)) {}

SelectedEffectsListView::~SelectedEffectsListView()
{
    // This ends the connections that have the Impl as context and discards queued calls still
    // waiting for it.
    delete d;
}

void SelectedEffectsListView::changeViewedInstances(std::vector<InstanceItemPtr> const& items)
{
    d->changeViewedInstances(items);
}

bool SelectedEffectsListView::changeInstanceThumbnail(InstanceItemPtr const& item, QPixmap const& thumbnail)
{
    auto const found = d->entries.find(item);
    // A group's entry has no row, so the search goes on into the nested lists.
    if (found != d->entries.end() && found->second.row) {
        found->second.row->setThumbnail(thumbnail);
        return true;
    }
    for (auto const& [shown, entry] : d->entries) {
        if (entry.list && entry.list->changeInstanceThumbnail(item, thumbnail))
            return true;
    }
    return false;
}

void SelectedEffectsListView::setDragAndDropEnabled(bool enabled)
{
    // Kept for the nested lists of groups that are added later.
    d->dragAndDrop = enabled;
    for (auto const& [item, entry] : d->entries) {
        if (entry.list)
            entry.list->setDragAndDropEnabled(enabled);
    }
    d->container->setDragAndDropEnabled(enabled);
}

void SelectedEffectsListView::setLeftPadding(int padding)
{
    d->padding = padding;
    for (auto const& [item, entry] : d->entries)
        d->applyPadding(entry);
}

QWidget* SelectedEffectsListView::rowOf(InstanceItemPtr const& item) const
{
    auto const found = d->entries.find(item);
    if (found == d->entries.end())
        return nullptr;
    if (found->second.row)
        return found->second.row;
    return found->second.group;
}

std::vector<InstanceItemPtr> SelectedEffectsListView::shownItems() const
{
    std::vector<InstanceItemPtr> shown;
    // The order comes from the container, as the map is sorted by item pointer and knows nothing
    // of positions.
    for (int const id : d->container->getDragableOrder()) {
        if (InstanceItemPtr const item = d->itemOf(id))
            shown.push_back(item);
    }
    return shown;
}

} // namespace ui::tools::effects

#include "moc_selected_effects_list_view.cpp"
