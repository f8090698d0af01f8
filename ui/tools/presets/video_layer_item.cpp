/*
 * Keeps a layer row in step with its layer. setLayer stores the ID and points the notifier at the
 * layer; the notifier's sourceChanged leads to updatePanel, which keeps the panel if its type
 * still fits and otherwise builds another. A switch of playlist mode arrives through the layer's
 * name signal and ends in the same updatePanel. The playlist view sits in the row's own layout,
 * below the body that holds the panel. Scene and state are stored before they go to the panel, so
 * updatePanel can give them to one built later.
 */
#include "ui/tools/presets/video_layer_item.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/tools/presets/layer_info_change_notifier.h"
#include "ui/tools/presets/layer_panels.h"
#include "ui/tools/presets/layer_row_body.h"
#include "ui/tools/presets/video_playlist.h"

#include <QPointer>
#include <QVBoxLayout>

#include <optional>

namespace ui::tools::presets {

namespace {

// With indented set, the list's "Add Source" row starts 40 units from the left instead of 16.
VideoPlaylistConfig playlistLook()
{
    VideoPlaylistConfig config;
    config.indented = true;
    config.showMenuButton = true;
    config.showPropertiesButton = false;
    return config;
}

// The kinds come from layerPanelTypeFor. A panel's type() has to equal the kind it was made for,
// since updatePanel compares the two and would otherwise rebuild the panel on each change.
LayerPanelBase* makePanel(int kind, core::facade::Facades* core, Services const& services, QWidget* parent)
{
    switch (kind) {
    case 1:
        return new PageableLayerPanel(core, services, parent);
    case 2:
        return new MovieLayerPanel(core, services, parent);
    case 3:
        return new PlaylistLayerPanel(core, services, parent);
    default:
        return new StandardLayerPanel(core, services, parent);
    }
}

} // namespace

// The row's body hosts the panel; what the panel's own widgets leave unhandled reaches it.
class VideoLayerItem::Impl : public RowBodyButton
{
public:
    Impl(VideoLayerItem* owner, core::facade::Facades* core, Services const& services)
        : owner(owner), core(core), services(services), layers(core ? &core->layers() : nullptr)
    {
        connect(this, &BaseButton::clicked, owner, [owner] { emit owner->clicked(); });
        connect(this, &BaseButton::rightClicked, owner, &VideoLayerItem::rightClicked);
        connect(this, &BaseButton::doubleClicked, owner, &VideoLayerItem::propertiesRequired);

        itemLayout = new QVBoxLayout(owner);
        itemLayout->setContentsMargins(0, 0, 0, 0);
        itemLayout->setSpacing(0);
        itemLayout->addWidget(this);
        bodyLayout = new QVBoxLayout(this);
        bodyLayout->setContentsMargins(0, 0, 0, 0);

        // Queued, so a panel is not replaced while the call that changed the source is still
        // running. Until the event loop gets here a new row has no panel, which is why setScene
        // and setState test for one.
        connect(
            &notifier, &LayerInfoChangeNotifier::sourceChanged, this, [this] { updatePanel(); }, Qt::QueuedConnection);
        if (layers)
            connect(
                layers, &core::facade::Layers::nameChanged, this, [this](int changed) { onLayerNameChanged(changed); },
                Qt::QueuedConnection);
        if (auto* const manager = ui::common::themeManager())
            connect(
                manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { this->owner->update(); },
                Qt::QueuedConnection);
        owner->update();
    }

    void setLayer(int next)
    {
        // A new row already has ID 0, so setLayer(0) on it does nothing.
        if (next == layerId)
            return;
        layerId = next;
        std::optional<core::facade::LayerInfo> const info = layers ? layers->layer(layerId) : std::nullopt;
        // Taken now as the baseline, so that a later name change counts as a switch of mode only
        // if it differs from this.
        playlist = info && info->playlist;
        notifier.setLayer(layers, layerId);
        owner->update();
    }

    // The layer's name changes when it becomes a playlist or stops being one, among other times; only the switch
    // of the mode calls for another panel.
    void onLayerNameChanged(int changed)
    {
        if (changed != layerId || !layerId)
            return;
        std::optional<core::facade::LayerInfo> const info = layers ? layers->layer(layerId) : std::nullopt;
        bool const nowPlaylist = info && info->playlist;
        if (nowPlaylist == playlist)
            return;
        // Stored before the call, because onPlaylistTypeChanged reads it to decide whether to open
        // the list.
        playlist = nowPlaylist;
        onPlaylistTypeChanged();
    }

    void dropPlaylistView()
    {
        if (!playlistView)
            return;
        itemLayout->removeWidget(playlistView);
        playlistView->hide();
        // Deferred deletion lets calls still running in the view finish. It is hidden at once, and
        // the cleared pointer leaves room for a new view straight away.
        playlistView->deleteLater();
        playlistView = nullptr;
    }

    void makePlaylistView()
    {
        playlistView = new VideoPlaylist(core, layerId, playlistLook(), services, nullptr);
        // An explicit hide keeps the layout from showing the view when it takes it in; the panel's
        // expand state decides that.
        playlistView->hide();
        owner->update();
        itemLayout->addWidget(playlistView);
    }

    void updatePanel()
    {
        int const kind = layerPanelTypeFor(layers, layerId);
        if (panel && panel->type() == kind) {
            // A view is bound to one layer for life. When the row goes from playlist layer 4 to
            // playlist layer 9, the panel stays, but the view of 4 is dropped and one for 9 is
            // made, open if the panel is expanded.
            if (kind == 3 && (!playlistView || playlistView->layerId() != layerId)) {
                dropPlaylistView();
                makePlaylistView();
                playlistView->setVisible(panel->isExpanded());
            }
        } else {
            if (panel) {
                dropPlaylistView();
                bodyLayout->removeWidget(panel);
                panel->hide();
                panel->deleteLater();
                panel = nullptr;
            }
            buildPanel(kind);
        }
        // Needed on both paths: a new panel knows none of these values, and a kept one may still
        // show the previous layer.
        panel->setScene(sceneId);
        panel->setLayer(layerId);
        panel->setLayerState(state);
    }

    void buildPanel(int kind)
    {
        // The owner is the parent just until bodyLayout takes the panel in and makes it a child of
        // the body.
        panel = makePanel(kind, core, services, owner);
        connect(panel, &LayerPanelBase::layerPropertiesRequired, owner, &VideoLayerItem::propertiesRequired);
        connect(panel, &LayerPanelBase::deletionRequired, owner, &VideoLayerItem::deletionRequired);
        bodyLayout->addWidget(panel);
        if (kind == 3) {
            connect(panel, &LayerPanelBase::expandChanged, this, [this] { onItemExpandChange(); });
            makePlaylistView();
        }
    }

    void onItemExpandChange()
    {
        if (playlistView && panel)
            playlistView->setVisible(panel->isExpanded());
    }

    // A layer just made a playlist opens its list at once.
    void onPlaylistTypeChanged()
    {
        // Runs directly rather than queued, since the playlist panel must exist before it can be
        // expanded.
        updatePanel();
        if (playlist) {
            if (auto* const playlistPanel = qobject_cast<PlaylistLayerPanel*>(panel.data()))
                playlistPanel->setExpanded(true);
        }
    }

protected:
    void onStateChanged(ui::common::State const& state) override
    {
        BaseButton::onStateChanged(state);
        owner->update();
    }

public:
    VideoLayerItem* const owner;
    // Not owned; null means no engine.
    core::facade::Facades* const core;
    // A copy, so the reference given to the constructor need not stay valid.
    Services const services;
    core::facade::Layers* const layers;
    QVBoxLayout* itemLayout = nullptr;
    QPointer<LayerPanelBase> panel;
    QVBoxLayout* bodyLayout = nullptr;
    QPointer<VideoPlaylist> playlistView;
    VideoLayerState state = VideoLayerState::NotSelected;
    int sceneId = -1;
    // The scene is the global one: the row paints in the notification colour.
    bool global = false;
    int layerId = 0;
    // Whether the layer was a playlist when last looked at.
    bool playlist = false;
    LayerInfoChangeNotifier notifier;
};

// Impl's constructor runs before d is assigned, so it must not call row methods that read d. Its
// update() merely schedules a paint.
VideoLayerItem::VideoLayerItem(core::facade::Facades* core, Services const& services) : d(new Impl(this, core, services)) {}

VideoLayerItem::~VideoLayerItem()
{
    // The view has no parent while it is out of the layout; it goes with the row either way.
    delete d->playlistView.data();
    // The body is also a child of the row. Deleting it here takes it off the child list, so
    // QWidget's destructor does not delete it again.
    delete d;
}

void VideoLayerItem::setScene(int sceneId)
{
    d->sceneId = sceneId;
    // An unknown scene, like a null facade, counts as not global.
    std::optional<core::facade::SceneInfo> const scene = d->core ? d->core->scenes().scene(sceneId) : std::nullopt;
    d->global = scene && scene->global;
    if (d->panel)
        d->panel->setScene(sceneId);
    update();
}

void VideoLayerItem::setLayer(int layerId)
{
    d->setLayer(layerId);
}

int VideoLayerItem::layerId() const
{
    return d->layerId;
}

void VideoLayerItem::setState(VideoLayerState state)
{
    d->state = state;
    update();
    if (d->panel)
        d->panel->setLayerState(state);
}

VideoLayerState VideoLayerItem::state() const
{
    return d->state;
}

void VideoLayerItem::enableDragWish()
{
    d->dragWish = true;
}

void VideoLayerItem::disableDragWish()
{
    d->dragWish = false;
}

void VideoLayerItem::enterEvent(QEvent* event)
{
    DragableAbstract::enterEvent(event);
    update();
}

void VideoLayerItem::leaveEvent(QEvent* event)
{
    DragableAbstract::leaveEvent(event);
    update();
}

void VideoLayerItem::paintEvent(QPaintEvent* event)
{
    // Size and hover are the body's, not the row's, so an open playlist below gets no row
    // background and does not light the row.
    paintRowLook(this, event, d->size(), d->state != VideoLayerState::NotSelected, d->testAttribute(Qt::WA_UnderMouse),
                 d->global);
}

} // namespace ui::tools::presets

#include "moc_video_layer_item.cpp"
