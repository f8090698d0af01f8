#include "ui/tools/presets/video_layer_item.h"

#include "libcore/video/box/i_box.h"
#include "libcore/video/layer/i_layer.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/base_button.h"
#include "ui/tools/presets/layer_info_change_notifier.h"
#include "ui/tools/presets/layer_panels.h"
#include "ui/tools/presets/video_playlist.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace ui::tools::presets {

namespace {

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;

VideoPlaylistConfig playlistLook()
{
    VideoPlaylistConfig config;
    config.indented = true;
    config.showMenuButton = true;
    config.showPropertiesButton = false;
    return config;
}

LayerPanelBase* makePanel(int kind, QWidget* parent)
{
    switch (kind) {
    case 1:
        return new PageableLayerPanel(parent);
    case 2:
        return new MovieLayerPanel(parent);
    case 3:
        return new PlaylistLayerPanel(parent);
    default:
        return new StandardLayerPanel(parent);
    }
}

} // namespace

// The row's body: a button, so that clicks, double clicks, the right button and the keys come as they do for every
// control. It hosts the panel; what the panel's own widgets leave unhandled reaches it.
class VideoLayerItem::Impl : public ui::controls::BaseButton
{
public:
    explicit Impl(VideoLayerItem* owner) : owner(owner)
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

        connect(
            &notifier, &LayerInfoChangeNotifier::sourceChanged, this, [this] { updatePanel(); }, Qt::QueuedConnection);
        if (auto* const manager = ui::common::themeManager())
            connect(
                manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { this->owner->update(); },
                Qt::QueuedConnection);
        owner->update();
    }

    void setLayer(LayerPtr const& next)
    {
        if (next == layer)
            return;
        if (playlistTypeConnection)
            disconnect(playlistTypeConnection);
        layer = next;
        notifier.setLayer(layer);
        if (layer)
            playlistTypeConnection = connect(
                layer.data(), &core::video::layer::ILayer::playlistTypeChanged, this,
                [this] { onPlaylistTypeChanged(); }, Qt::QueuedConnection);
        owner->update();
    }

    void dropPlaylistView()
    {
        if (!playlistView)
            return;
        itemLayout->removeWidget(playlistView);
        playlistView->hide();
        playlistView->deleteLater();
        playlistView = nullptr;
    }

    void makePlaylistView()
    {
        playlistView = new VideoPlaylist(layer, playlistLook(), nullptr);
        playlistView->hide();
        owner->update();
        itemLayout->addWidget(playlistView);
    }

    void updatePanel()
    {
        int const kind = layerPanelTypeFor(layer);
        if (panel && panel->type() == kind) {
            if (kind == 3 && (!playlistView || playlistView->layer() != layer)) {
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
        panel->setBox(box);
        panel->setLayer(layer);
        panel->setLayerState(state);
    }

    void buildPanel(int kind)
    {
        panel = makePanel(kind, owner);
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
        updatePanel();
        if (layer && layer->isPlaylist()) {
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

    // With the drag wish set the press and the moves go on to the item, whose drag handling starts the drag.
    void mousePressEvent(QMouseEvent* event) override
    {
        BaseButton::mousePressEvent(event);
        event->setAccepted(!dragWish);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        BaseButton::mouseMoveEvent(event);
        event->setAccepted(!dragWish);
    }

public:
    VideoLayerItem* const owner;
    QVBoxLayout* itemLayout = nullptr;
    QPointer<LayerPanelBase> panel;
    QVBoxLayout* bodyLayout = nullptr;
    QPointer<VideoPlaylist> playlistView;
    VideoLayerState state = VideoLayerState::NotSelected;
    bool dragWish = false;
    // Guarded: a scene may go while its rows still stand.
    QPointer<core::video::box::IBox> box;
    LayerPtr layer;
    LayerInfoChangeNotifier notifier;
    QMetaObject::Connection playlistTypeConnection;
};

VideoLayerItem::VideoLayerItem() : d(new Impl(this)) {}

VideoLayerItem::~VideoLayerItem()
{
    // The view has no parent while it is out of the layout; it goes with the row either way.
    delete d->playlistView.data();
    delete d;
}

void VideoLayerItem::setBox(core::video::box::IBox* box)
{
    d->box = box;
    if (d->panel)
        d->panel->setBox(box);
    update();
}

void VideoLayerItem::setLayer(QSharedPointer<core::video::layer::ILayer> const& layer)
{
    d->setLayer(layer);
}

QSharedPointer<core::video::layer::ILayer> VideoLayerItem::layer() const
{
    return d->layer;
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
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    ui::common::State const normal(0, ui::common::VisualState::normal);
    bool const selected = d->state != VideoLayerState::NotSelected;
    QPainter painter(this);
    painter.fillRect(event->rect(), selected ? theme->controls().color(normal) : theme->backgroundLight());
    QColor const accent = d->box && d->box->isGlobalBox() ? theme->notificationColor() : theme->accent().color(normal);
    int const w = d->width();
    int const h = d->height();
    if (d->testAttribute(Qt::WA_UnderMouse)) {
        int const bx = 1_dpx;
        int const by = 1_dpy;
        QPainterPath frame;
        frame.setFillRule(Qt::OddEvenFill);
        frame.addRect(0, 0, w, h);
        frame.addRect(bx, by, w - 2 * bx, h - 2 * by);
        painter.fillPath(frame, accent);
    }
    if (selected)
        painter.fillRect(QRect(0, 0, 2_dpx, h), accent);
}

} // namespace ui::tools::presets
