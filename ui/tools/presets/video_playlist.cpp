/*
 * Shows a layer's playlist as draggable rows above an "Add Source" button. Gestures do not touch
 * the rows' order or number: they call the layers facade, whose playlistChanged and
 * activeItemChanged signals come back to syncRows and itemActivated. syncRows matches rows to
 * items by ID and hands the container the new order; itemActivated marks the row being played. The
 * button opens a menu whose choices append sources or open the playlist dialogs for the same
 * layer.
 */
#include "ui/tools/presets/video_playlist.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "ui/common/color_table.h"
#include "ui/common/source_menu/source_menu.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/drag_and_drop/container.h"
#include "ui/containers/drag_and_drop/dragable_simple_wrapper.h"
#include "ui/controls/flat_button.h"
#include "ui/dialogs/playlist_settings_dialog.h"
#include "ui/helpers/dpi.h"
#include "ui/tools/presets/video_playlist_item.h"
#include "ui/video/playlist/load_save_playlist_dialog.h"

#include "libcore/log/log_wrapper.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QVector>

#include <exception>
#include <map>
#include <optional>
#include <set>

namespace ui::tools::presets {

namespace {

// What a user's gesture sets off in the engine or in a dialog must not escape the event handler that started it.
template <class F> void viewGuarded(char const* what, F&& work)
{
    // Stops std::exception and its descendants with a log entry; other thrown types pass through.
    try {
        work();
    } catch (std::exception const& error) {
        VZ_LOG(P7::Error, vz::log::Channel::Ui) << what << " failed: " << error.what();
    }
}

} // namespace

// A QObject so that it can be the context of the connections, which end when it is destroyed.
class VideoPlaylist::Impl : public QObject
{
public:
    // Ties an item to its place in the container. The slot ID comes from addDragable and is
    // unrelated to the item ID that keys the map.
    struct Row
    {
        QPointer<VideoPlaylistItem> widget;
        int slotId = -1;
    };

    Impl(VideoPlaylist* owner, core::facade::Facades* core, int layerId, VideoPlaylistConfig const& config,
         Services const& services)
        : owner(owner), config(config), core(core), services(services), layers(core ? &core->layers() : nullptr),
          layerId(layerId)
    {
        container = new ui::containers::drag_and_drop::Container(owner);
        container->setContentsMargins(0, 0, 0, 0);
        container->setItemSpacing(0);
        // The view sets the order itself: a drop becomes a request to the facade, and syncRows
        // places the rows once the playlist has changed.
        container->setAutoOrderMode(false);
        connect(container, &ui::containers::drag_and_drop::Container::wantToChangePosition, this,
                [this](int slotId, int oldPosition, int newPosition) {
                    viewGuarded("moving a playlist item", [&] { moveSourceRequest(slotId, oldPosition, newPosition); });
                });

        addButton = new ui::controls::FlatButton(QStringLiteral("common_add_plus"), 8_dpx,
                                                 QCoreApplication::translate("PlayListTab", "Add Source"), nullptr,
                                                 ui::controls::FlatButton::Custom);
        addButton->setObjectName(QStringLiteral("playlistAddSource"));
        addButton->setEnabledBorder(false);
        addButton->setEnabledBackground(false);
        connect(addButton, &ui::controls::BaseButton::clicked, this,
                [this] { viewGuarded("the playlist's source menu", [this] { addButtonClicked(); }); });
        addRow = new QWidget(owner);
        auto* const addLayout = new QHBoxLayout(addRow);
        addLayout->setContentsMargins(config.indented ? 40_dpx : 16_dpx, 8_dpy, 16_dpx, 8_dpy);
        addLayout->setAlignment(Qt::AlignVCenter);
        addLayout->addWidget(addButton, 0, Qt::AlignLeft);
        // With 8 above and 8 below, the height of 32 leaves 16 for the button.
        addRow->setFixedHeight(32_dpy);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(container);
        layout->addWidget(addRow);

        // Runs inside the owner's constructor, so nobody can be connected yet to hear the
        // countChanged this may emit.
        syncRows();

        if (layers) {
            connect(
                layers, &core::facade::Layers::activeItemChanged, this,
                [this](int changed, int) {
                    // The constructor's parameter has the same name as the member and is not
                    // captured, hence the explicit this.
                    if (changed == this->layerId)
                        itemActivated();
                },
                Qt::QueuedConnection);
            // Queued: a row's own remove button may have set off the change, and the row goes only after its click.
            connect(
                layers, &core::facade::Layers::playlistChanged, this,
                [this](int changed) {
                    if (changed == this->layerId)
                        syncRows();
                },
                Qt::QueuedConnection);
        }
        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { onThemeChanged(); });
        onThemeChanged();

        // syncRows skips this call when it adds no row, so an empty list still needs it to get its
        // geometry.
        itemActivated();
    }

    QList<core::facade::PlaylistItem> playlist() const
    {
        // Read afresh on each call. Without an engine, or once the facade is gone, the list is
        // empty.
        return layers ? layers->playlist(layerId) : QList<core::facade::PlaylistItem>();
    }

    // The rows become those of the playlist: rows of items gone are dropped, new rows go after the existing ones,
    // and then every row takes its item's place.
    void syncRows()
    {
        // Say items 1, 2, 3 hold slots 10, 11, 12 and the playlist becomes 3, 1, 4. Row 2 goes,
        // leaving placed as 10, 12; item 4 gets slot 13, say, making 10, 12, 13. The wanted order
        // is 12, 10, 13, so the container is reordered.
        QList<core::facade::PlaylistItem> const items = playlist();
        std::set<int> listed;
        for (core::facade::PlaylistItem const& item : items)
            listed.insert(item.id);
        // Set when a row is added or dropped, not by a mere reorder. Swapping one item for another
        // sets it too, although the number of rows stays the same.
        bool counted = false;
        for (auto found = rows.begin(); found != rows.end();) {
            if (listed.count(found->first)) {
                ++found;
                continue;
            }
            // Copied out first, because erase destroys the Row that holds it.
            QPointer<VideoPlaylistItem> const row = found->second.widget;
            placed.removeAll(found->second.slotId);
            found = rows.erase(found);
            if (row) {
                row->setParent(nullptr);
                // Deleted at once, so syncRows must not be reached directly from a signal of the
                // row itself.
                delete row.data();
            }
            counted = true;
        }
        for (core::facade::PlaylistItem const& item : items) {
            if (rows.count(item.id))
                continue;
            makeRow(item.id);
            counted = true;
        }
        QVector<int> order;
        // Each listed item has a row by now, so the lookup adds no empty entry to the map.
        for (core::facade::PlaylistItem const& item : items)
            order.push_back(rows[item.id].slotId);
        // After a plain append placed already equals the wanted order, and the container is left
        // alone.
        if (order != placed)
            container->setDragableOrder(order);
        placed = order;
        if (counted) {
            itemActivated();
            emit owner->countChanged();
        }
    }

    void makeRow(int itemId)
    {
        auto* const row = new VideoPlaylistItem(itemId, core, layerId, config, owner);
        auto* const wrapper = new ui::containers::drag_and_drop::DragableSimpleWrapper(row, owner);
        // The row notices the drag, but the wrapper is what the container moves. Queued, so the
        // drag starts after the row's own mouse handling has returned.
        connect(
            row, &VideoPlaylistItem::dragByMouse, wrapper, [wrapper] { wrapper->needDrag(); }, Qt::QueuedConnection);
        int const slotId = container->addDragable(wrapper);
        rows[itemId] = Row{row, slotId};
        // Keeps placed in step with the container, where the new slot comes last.
        placed.push_back(slotId);
        // The handlers capture the item's ID and not the row, so a queued call that arrives after
        // the row is gone touches no dead widget.
        connect(
            row, &VideoPlaylistItem::pressed, this,
            [this, itemId](Qt::KeyboardModifiers modifiers) {
                viewGuarded("activating a playlist item", [&] { itemPressed(itemId, modifiers); });
            },
            Qt::QueuedConnection);
        connect(
            row, &VideoPlaylistItem::doubleClicked, this,
            [this, itemId] { viewGuarded("activating a playlist item", [&] { itemDoubleClicked(itemId); }); },
            Qt::QueuedConnection);
        connect(row, &VideoPlaylistItem::removeButtonClicked, this,
                [this, itemId] { viewGuarded("removing a playlist item", [&] { itemRemovedClicked(itemId); }); });
    }

    void itemActivated()
    {
        std::optional<core::facade::LayerInfo> const shown = layers ? layers->layer(layerId) : std::nullopt;
        // -1 stands for no active item and leaves the rows unselected.
        int const active = shown ? shown->activeItem : -1;
        for (auto const& [itemId, row] : rows) {
            if (row.widget)
                row.widget->setSelected(itemId == active);
        }
        // Drops the layout's cached sizes, so the geometry is worked out anew after the selection
        // has changed.
        if (container->layout())
            container->layout()->invalidate();
        container->updateInsideGeometry();
    }

    // Positions count in the container's present order, which the view keeps equal to the playlist's.
    void moveSourceRequest(int, int oldPosition, int newPosition)
    {
        QList<core::facade::PlaylistItem> const items = playlist();
        int const count = items.size();
        // A new position equal to the count is allowed and means past the last row: with 3 items
        // the old position may be 0 to 2 and the new one 0 to 3.
        if (oldPosition < 0 || oldPosition >= count || newPosition < 0 || newPosition > count)
            return;
        // layers needs no test here: without it the playlist is empty, and the range check has
        // already returned.
        layers->moveItem(layerId, items[oldPosition].id, newPosition);
    }

    // The Control key marks a row without playing it.
    void itemPressed(int itemId, Qt::KeyboardModifiers modifiers)
    {
        if (layers && !(modifiers & Qt::ControlModifier))
            layers->activateItem(layerId, itemId);
    }

    // Unlike a press, a double click activates the item with Control held as well.
    void itemDoubleClicked(int itemId)
    {
        if (layers)
            layers->activateItem(layerId, itemId);
    }

    void itemRemovedClicked(int itemId)
    {
        if (layers)
            layers->removeItem(layerId, itemId);
    }

    void addButtonClicked()
    {
        if (!layers || !layers->layer(layerId))
            return;
        QVariant const content = QVariant::fromValue(layerId);
        ui::common::SourceMenu::LayerMenuInfo info;
        info.layerId = layerId;
        // exec runs its own event loop, in which the view may be destroyed and take its child menu
        // along. The guarded pointer is then null and the delete does nothing. For the same reason
        // nothing of this object may be used after exec.
        QPointer<ui::common::SourceMenu> menu =
            new ui::common::SourceMenu(core, false, false, false, info, content, services, owner);
        connect(menu, &ui::common::SourceMenu::itemTriggeredCreateSources, this,
                [this](QVariant const&, QList<core::facade::SourceChoice> const& items) {
                    onCreateSourcesTriggered(items);
                });
        connect(menu, &ui::common::SourceMenu::itemTriggeredOpenPlaylist, this, [this] { onOpenPlaylistTriggered(); });
        connect(menu, &ui::common::SourceMenu::itemTriggeredSavePlaylist, this, [this] { onSavePlaylistTriggered(); });
        connect(menu, &ui::common::SourceMenu::itemTriggeredPlaylistProperties, this,
                [this] { onPlaylistPropertiesTriggered(); });
        // The menu opens at the button's top right corner. For a button 100 wide at global (300,
        // 500) the corner is (400, 500), and at a scale of 1 the menu goes to (402, 499).
        QPoint const corner = addButton->mapToGlobal(QPoint(addButton->width(), 0));
        menu->exec(corner + ui::helpers::considerDpi(QPoint(2, -1)));
        delete menu.data();
    }

    // Appends after what is there: a playlist's "Add Source" never replaces the list.
    void onCreateSourcesTriggered(QList<core::facade::SourceChoice> const& items)
    {
        if (layers)
            layers->appendSources(layerId, items);
    }

    void onOpenPlaylistTriggered()
    {
        // Asked again because the layer may have gone while the menu was open.
        if (layers && layers->layer(layerId))
            ui::video::playlist::LoadSavePlaylistDialog().execLoad(core, layerId);
    }

    void onSavePlaylistTriggered()
    {
        if (layers && layers->layer(layerId))
            ui::video::playlist::LoadSavePlaylistDialog().execSave(core, layerId);
    }

    void onPlaylistPropertiesTriggered() { ui::dialogs::PlaylistSettingsDialog::showFor(core, layerId); }

    void onThemeChanged()
    {
        if (auto const theme = ui::common::currentTheme())
            addButton->setTextColors(theme->text());
    }

    VideoPlaylist* const owner;
    VideoPlaylistConfig const config;
    core::facade::Facades* const core;
    // For the add button's source menu.
    Services const services;
    // Guarded: the view may outlive a facade in a test that takes its engine down first.
    QPointer<core::facade::Layers> const layers;
    // Fixed for life; another layer needs another view, as the layer row does when its layer
    // changes.
    int const layerId;
    // Keyed by item ID, so the map's order says nothing of the order on screen; placed holds that.
    std::map<int, Row> rows;
    // The rows' slots in the container's order, as the view last left it.
    QVector<int> placed;
    ui::containers::drag_and_drop::Container* container = nullptr;
    ui::controls::FlatButton* addButton = nullptr;
    QWidget* addRow = nullptr;
};

// Impl gets no QObject parent, so the unique_ptr is its sole owner.
VideoPlaylist::VideoPlaylist(core::facade::Facades* core, int layerId, VideoPlaylistConfig const& config,
                             Services const& services, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, core, layerId, config, services))
{}

// Defined here, where Impl is complete, as unique_ptr requires. Impl goes before QWidget deletes
// the child widgets, so no signal from a dying row can reach it.
VideoPlaylist::~VideoPlaylist() = default;

int VideoPlaylist::layerId() const
{
    return d->layerId;
}

} // namespace ui::tools::presets

#include "moc_video_playlist.cpp"
