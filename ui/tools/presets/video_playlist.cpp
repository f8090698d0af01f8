#include "ui/tools/presets/video_playlist.h"

#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "ui/common/color_table.h"
#include "ui/common/source_menu/opener_ids.h"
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

#include <exception>
#include <map>
#include <vector>

namespace ui::tools::presets {

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;
using core::video::player::PlayList;

namespace {

// What a user's gesture sets off in the engine or in a dialog must not escape the event handler that started it.
template <class F> void viewGuarded(char const* what, F&& work)
{
    try {
        work();
    } catch (std::exception const& error) {
        VZ_LOG(P7::Error, vz::log::Channel::Ui) << what << " failed: " << error.what();
    }
}

} // namespace

class VideoPlaylist::Impl : public QObject
{
public:
    struct Row
    {
        QPointer<VideoPlaylistItem> widget;
        int slotId = -1;
    };

    Impl(VideoPlaylist* owner, LayerPtr layer, VideoPlaylistConfig const& config)
        : owner(owner), config(config), player(layer ? layer->player() : nullptr), layer(std::move(layer))
    {
        container = new ui::containers::drag_and_drop::Container(owner);
        container->setContentsMargins(0, 0, 0, 0);
        container->setItemSpacing(0);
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
        addRow->setFixedHeight(32_dpy);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(container);
        layout->addWidget(addRow);

        buildRows();

        if (player) {
            connect(
                player, &core::video::player::IPlayer::itemActivated, this, [this] { itemActivated(); },
                Qt::QueuedConnection);
            PlayList* const list = playlist().data();
            connect(
                list, &PlayList::itemAdded, this, [this] { itemAdded(); }, Qt::QueuedConnection);
            connect(list, &PlayList::itemMoved, this,
                    [this](int itemId, int position) { updateListOrder(itemId, position); });
            connect(
                list, &PlayList::itemDeleting, this, [this](int itemId) { itemDeleting(itemId); },
                Qt::QueuedConnection);
        }
        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { onThemeChanged(); });
        onThemeChanged();

        itemActivated();
    }

    QSharedPointer<PlayList> playlist() const { return player ? player->playlist() : nullptr; }

    // New rows go after the existing ones whatever their place in the playlist; the next move report sorts them.
    void buildRows()
    {
        QSharedPointer<PlayList> const list = playlist();
        if (!list)
            return;
        for (int const itemId : list->orderedIdentifiers()) {
            if (rows.count(itemId))
                continue;
            auto* const row = new VideoPlaylistItem(itemId, layer, config, owner);
            auto* const wrapper = new ui::containers::drag_and_drop::DragableSimpleWrapper(row, owner);
            connect(
                row, &VideoPlaylistItem::dragByMouse, wrapper, [wrapper] { wrapper->needDrag(); },
                Qt::QueuedConnection);
            int const slotId = container->addDragable(wrapper);
            rows[itemId] = Row{row, slotId};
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
    }

    void itemAdded()
    {
        buildRows();
        emit owner->countChanged();
    }

    void itemDeleting(int itemId)
    {
        auto const found = rows.find(itemId);
        if (found == rows.end())
            return;
        QPointer<VideoPlaylistItem> const row = found->second.widget;
        rows.erase(found);
        if (row) {
            row->setParent(nullptr);
            delete row.data();
        }
        emit owner->countChanged();
    }

    void updateListOrder(int, int)
    {
        QSharedPointer<PlayList> const list = playlist();
        if (!list)
            return;
        QVector<int> order;
        for (int const itemId : list->orderedIdentifiers()) {
            auto const found = rows.find(itemId);
            if (found != rows.end())
                order.push_back(found->second.slotId);
        }
        container->setDragableOrder(order);
    }

    void itemActivated()
    {
        int const active = player ? player->activatedItem() : -1;
        for (auto const& [itemId, row] : rows) {
            if (row.widget)
                row.widget->setSelected(itemId == active);
        }
        if (container->layout())
            container->layout()->invalidate();
        container->updateInsideGeometry();
    }

    // Positions count in the container's present order, which the view keeps equal to the playlist's.
    void moveSourceRequest(int, int oldPosition, int newPosition)
    {
        QSharedPointer<PlayList> const list = playlist();
        if (!list)
            return;
        int const count = list->count();
        if (oldPosition < 0 || oldPosition >= count || newPosition < 0 || newPosition > count)
            return;
        std::vector<int> const ids = list->orderedIdentifiers();
        if (std::size_t(oldPosition) >= ids.size())
            return;
        list->moveItem(ids[std::size_t(oldPosition)], newPosition);
    }

    // The Control key marks a row without playing it.
    void itemPressed(int itemId, Qt::KeyboardModifiers modifiers)
    {
        if (player && !(modifiers & Qt::ControlModifier))
            player->activateItem(itemId);
    }

    void itemDoubleClicked(int itemId)
    {
        if (player)
            player->activateItem(itemId);
    }

    void itemRemovedClicked(int itemId)
    {
        if (QSharedPointer<PlayList> const list = playlist())
            list->deleteItem(itemId);
    }

    void addButtonClicked()
    {
        if (!layer)
            return;
        QVariant const content = QVariant::fromValue(layer);
        ui::common::SourceMenu::LayerMenuInfo info;
        info.layerId = ui::common::layerIdOf(layer);
        QPointer<ui::common::SourceMenu> menu = new ui::common::SourceMenu(false, false, false, info, content, owner);
        connect(menu, &ui::common::SourceMenu::itemTriggeredCreateSources, this,
                [this](QVariant const&, QList<core::facade::SourceChoice> const& items) {
                    onCreateSourcesTriggered(items);
                });
        connect(menu, &ui::common::SourceMenu::itemTriggeredOpenPlaylist, this, [this] { onOpenPlaylistTriggered(); });
        connect(menu, &ui::common::SourceMenu::itemTriggeredSavePlaylist, this, [this] { onSavePlaylistTriggered(); });
        connect(menu, &ui::common::SourceMenu::itemTriggeredPlaylistProperties, this,
                [this] { onPlaylistPropertiesTriggered(); });
        QPoint const corner = addButton->mapToGlobal(QPoint(addButton->width(), 0));
        menu->exec(corner + ui::helpers::considerDpi(QPoint(2, -1)));
        delete menu.data();
    }

    // Appends after what is there: a playlist's "Add Source" never replaces the list.
    void onCreateSourcesTriggered(QList<core::facade::SourceChoice> const& items)
    {
        ui::common::appendSourcesTo(layer, items);
    }

    void onOpenPlaylistTriggered()
    {
        if (QSharedPointer<PlayList> const list = playlist())
            ui::video::playlist::LoadSavePlaylistDialog().execLoad(list);
    }

    void onSavePlaylistTriggered()
    {
        if (QSharedPointer<PlayList> const list = playlist())
            ui::video::playlist::LoadSavePlaylistDialog().execSave(list);
    }

    void onPlaylistPropertiesTriggered()
    {
        if (!layer)
            return;
        ui::dialogs::PlaylistSettingsDialog dialog(layer);
        dialog.showDialog(-1);
    }

    void onThemeChanged()
    {
        if (auto const theme = ui::common::currentTheme())
            addButton->setTextColors(theme->text());
    }

    VideoPlaylist* const owner;
    VideoPlaylistConfig const config;
    core::video::player::Player* const player;
    LayerPtr const layer;
    std::map<int, Row> rows;
    ui::containers::drag_and_drop::Container* container = nullptr;
    ui::controls::FlatButton* addButton = nullptr;
    QWidget* addRow = nullptr;
};

VideoPlaylist::VideoPlaylist(QSharedPointer<core::video::layer::ILayer> layer, VideoPlaylistConfig const& config,
                             QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, std::move(layer), config))
{}

VideoPlaylist::~VideoPlaylist() = default;

QSharedPointer<core::video::layer::ILayer> VideoPlaylist::layer() const
{
    return d->layer;
}

} // namespace ui::tools::presets

#include "moc_video_playlist.cpp"
