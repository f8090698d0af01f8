/*
 * Shows one scene of the preview and keeps three nested input layers lined up with its picture.
 * Preview signals choose the scene, a timer repaints it while the widget is shown, and each paint
 * works out the picture's rectangle, draws into it and then moves the layers to match. Context
 * menu requests also come through the preview and are heard only while the widget is shown. The
 * core's objects are held in guarded pointers and checked before use, since they may go away
 * first.
 */
#include "ui/video/edit_box_renderer.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/preview.h"
#include "core/facade/scenes.h"
#include "libcore/video/pip/type.h"
#include "ui/common/source_menu/source_menu.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/dialogs/playlist_settings_dialog.h"
#include "ui/video/drop_area.h"
#include "ui/video/layer_controls/layer_controls_manager.h"
#include "ui/video/live_geometry.h"
#include "ui/video/mouse_area.h"
#include "ui/video/playlist/load_save_playlist_dialog.h"

#include <QCoreApplication>
#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initEditViewResources()
{
    Q_INIT_RESOURCE(edit_view);
    // The menu's "Add new layer" icon is the overlays' own.
    Q_INIT_RESOURCE(overlays_images);
}

namespace ui::video {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

class EditBoxRenderer::Impl : public QObject
{
public:
    Impl(EditBoxRenderer* widget, core::facade::Facades* core, Services const& services)
        : widget(widget), preview(core ? &core->preview() : nullptr), scenes(core ? &core->scenes() : nullptr),
          layers(core ? &core->layers() : nullptr), core(core), services(services)
    {
        // One tick every 20 ms gives up to 50 repaints a second. The timer is only set up here;
        // onShown starts it.
        repaintTimer.setInterval(20);
        connect(&repaintTimer, &QTimer::timeout, widget, [widget] { widget->update(); });
        addSourceMark.load(QStringLiteral(":/images/live_video_frame/ico_addsource.png"));
    }

    // The layers are also child widgets, so deleting an outer one first would take the inner ones
    // with it and leave the remaining pointers dangling. Deleting them here also removes them from
    // their parents, so QWidget does not delete them again.
    ~Impl() override
    {
        // Deepest first: the layer controls live inside the drop area, the drop area inside the mouse area.
        delete layerControls;
        delete dropArea;
        delete mouseArea;
    }

    // Each layer is the parent of the next: mouse area, drop area, layer controls. This must run
    // before the first paint or resize, because placeLayers uses all three without checking them.
    void buildLayers()
    {
        mouseArea = new MouseArea(preview, widget);
        dropArea = new DropArea(core, false, services.hiddenFeatures, mouseArea);
        layerControls = new LayerControlsManager(dropArea, core);
    }

    // The scene shown, while it exists; -1 for none.
    int shown() const { return preview && preview->hasScene(scene) ? scene : -1; }

    // Stores -1 for an ID the preview does not know and passes the same value to the layers, so
    // that drops and layer controls work on the scene that is drawn.
    void showScene(int sceneId)
    {
        scene = preview && preview->hasScene(sceneId) ? sceneId : -1;
        if (dropArea)
            dropArea->setScene(scene);
        if (layerControls)
            layerControls->setScene(scene);
        widget->update();
    }

    void onLiveBoxChanged()
    {
        if (preview)
            showScene(preview->liveScene());
    }

    // With no edited scene, or with the live scene itself being edited, this leaves the shown
    // scene as it is.
    void onPreviewBoxChanged()
    {
        if (!preview)
            return;
        int const edited = preview->editedScene();
        if (edited >= 0 && edited != preview->liveScene())
            showScene(edited);
    }

    QRect pictureRect() const
    {
        QRect const framed = calculateFramedRect(QRect(0, 0, widget->width(), widget->height()), 16);
        int const id = shown();
        return calculateFittedRect(framed, id >= 0 && scenes ? scenes->pictureSize(id) : QSize());
    }

    // Coordinates are the widget's own. The mouse area reaches 16 units beyond the picture on each
    // side: a picture at 16, 70 of 608x342 gives an area at 0, 54 of 640x374 when unscaled. The
    // two inner layers fill their parents, so they take rect(), which starts at 0, 0.
    void placeLayers(QRect const& picture)
    {
        // Paint calls this on every tick, so an unchanged picture must not set the geometries
        // again.
        if (picture == placedFor)
            return;
        placedFor = picture;
        int const dx = DPIX(16);
        int const dy = DPIY(16);
        mouseArea->setGeometry(picture.adjusted(-dx, -dy, dx, dy));
        dropArea->setGeometry(mouseArea->rect());
        layerControls->setGeometry(dropArea->rect());
    }

    // Draws from back to front: bars, the scene, the global scene, marks on empty layers, then the
    // decorations of both scenes.
    void paint()
    {
        int const id = shown();
        if (id < 0 || !scenes || !layers)
            return;
        QPainter painter(widget);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QRect const picture = pictureRect();
        QPainterPath bars;
        bars.addRect(QRect(0, 0, widget->width(), widget->height()));
        QPainterPath inner;
        inner.addRect(picture);
        // Cutting the picture out of the path limits the fill to the bars, so the area under the
        // picture is not painted twice.
        painter.fillPath(bars.subtracted(inner), backgroundColor);

        QRectF const target(picture);
        int const global = scenes->globalID();
        // The scenes draw their last pictures at the picture's size, so they lie on the view pixel for pixel.
        if (!picture.isEmpty()) {
            painter.drawImage(picture.topLeft(), scenes->picture(id, picture.size()));
            if (global >= 0)
                painter.drawImage(picture.topLeft(), scenes->picture(global, picture.size()));
        }

        for (core::facade::LayerInfo const& layer : layers->layers(id)) {
            // A layer with anything in its playlist gets no mark.
            if (!layers->playlist(layer.id).isEmpty())
                continue;
            QRectF const g = layer.geometry;
            // Layer geometry is in fractions of the picture. With the picture at left 16 and 608
            // wide, a layer at x 0.5 of width 0.5 has its centre at 16 + 0.75 * 608 = 472.
            int const centreX = picture.left() + int((g.x() + g.width() * 0.5) * picture.width());
            int const centreY = picture.top() + int((g.y() + g.height() * 0.5) * picture.height());
            painter.drawPixmap(centreX - (addSourceMark.width() - 1) / 2, centreY - (addSourceMark.height() - 1) / 2,
                               addSourceMark);
        }

        painter.drawPicture(0, 0, preview->sceneDecorations(id, target));
        if (global >= 0)
            painter.drawPicture(0, 0, preview->sceneDecorations(global, target));
        painter.end();
        // The picture's size can change without a resize of the widget, so the layers are placed
        // after painting too. The painter has ended by then, so no child is moved while it is
        // active.
        placeLayers(picture);
    }

    // A selected layer takes precedence and gets its source menu. Otherwise a menu for adding a
    // layer appears, but only when a scene is shown and its mode is FreePip.
    void onShowContextMenu()
    {
        if (!widget->isVisible() || !layers)
            return;
        int const selected = layers->selectedLayer();
        if (selected > 0) {
            showLayerMenu(selected);
            return;
        }
        int const id = shown();
        if (id < 0 || layers->pipMode(id) != core::video::pip::FreePip)
            return;
        ui::controls::menu::Menu menu;
        auto* const add = menu.addAction(QStringLiteral(":images/video/add_pip_layer"),
                                         QCoreApplication::translate("SourceMenu", "Add new layer"));
        // The menu runs its own event loop, so the layers are checked again when the action fires.
        // The scene's ID was taken before the menu opened, so the new layer goes to the scene that
        // was shown then.
        connect(add, &QAction::triggered, this, [this, id] {
            if (layers)
                layers->addLayer(id);
        });
        menu.exec(QCursor::pos());
    }

    // The selected layer's source menu; what it hands back goes to that layer, whose ID travels as the menu's
    // content.
    void showLayerMenu(int layerId)
    {
        QVariant const content(layerId);
        ui::common::SourceMenu menu(core, true, false, true, {shown(), layerId}, content, services, widget);
        // The handlers capture local copies rather than reading members, and the guarded pointer
        // turns null if the layers go away while the menu is open.
        QPointer<core::facade::Layers> const target = layers;
        core::facade::Facades* const facades = core;
        connect(&menu, &ui::common::SourceMenu::itemTriggeredCreateSources, this,
                [target, layerId](QVariant const&, QList<core::facade::SourceChoice> const& choices) {
                    if (target)
                        target->placeSources(layerId, choices);
                });
        // This handler and the one for clearing read the layer's ID back from the menu's content,
        // while the others use the captured ID. Both are the same number.
        connect(&menu, &ui::common::SourceMenu::itemTriggeredCreatePlaylist, this, [target](QVariant const& value) {
            if (target)
                target->setAsPlaylist(value.toInt(), true);
        });
        connect(&menu, &ui::common::SourceMenu::itemTriggeredPlaylistProperties, this,
                [facades, layerId](QVariant const&) { ui::dialogs::PlaylistSettingsDialog::showFor(facades, layerId); });
        connect(&menu, &ui::common::SourceMenu::itemTriggeredClear, this, [target](QVariant const& value) {
            if (target)
                target->clearPlaylist(value.toInt());
        });
        connect(&menu, &ui::common::SourceMenu::itemTriggeredOpenPlaylist, this, [facades, layerId](QVariant const&) {
            ui::video::playlist::LoadSavePlaylistDialog().execLoad(facades, layerId);
        });
        connect(&menu, &ui::common::SourceMenu::itemTriggeredSavePlaylist, this, [facades, layerId](QVariant const&) {
            ui::video::playlist::LoadSavePlaylistDialog().execSave(facades, layerId);
        });
        menu.exec(QCursor::pos());
    }

    void onShown()
    {
        repaintTimer.start();
        // A show event can arrive without a hide event before it. Dropping the old connection
        // first keeps one request from opening the menu twice.
        disconnect(contextMenuConnection);
        if (preview)
            contextMenuConnection =
                connect(preview, &core::facade::Preview::contextMenuRequested, this, &Impl::onShowContextMenu);
    }

    // A hidden renderer neither repaints nor answers context menu requests, which matters when
    // others listen to the same preview.
    void onHidden()
    {
        repaintTimer.stop();
        disconnect(contextMenuConnection);
        contextMenuConnection = QMetaObject::Connection();
    }

    EditBoxRenderer* const widget;
    QPointer<core::facade::Preview> const preview;
    QPointer<core::facade::Scenes> const scenes;
    QPointer<core::facade::Layers> const layers;
    // What the drop area reaches the layers and the effects through.
    core::facade::Facades* const core;
    Services const services;
    QTimer repaintTimer;
    QPixmap addSourceMark;
    // The picture rectangle the layers were last placed for, compared in placeLayers.
    QRect placedFor;
    MouseArea* mouseArea = nullptr;
    DropArea* dropArea = nullptr;
    LayerControlsManager* layerControls = nullptr;
    // The collection's ID of the scene shown; -1 for none.
    int scene = -1;
    QColor backgroundColor;
    QMetaObject::Connection contextMenuConnection;
};

EditBoxRenderer::EditBoxRenderer(core::facade::Facades* core, int sceneId, Services const& services,
                                 QWidget* parent)
    : QWidget(parent)
{
    initEditViewResources();
    d = new Impl(this, core, services);
    // Tells Qt not to erase the background before a paint, since the bars and the picture cover
    // the widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_MouseTracking);
    d->scene = d->preview && d->preview->hasScene(sceneId) ? sceneId : -1;
    d->buildLayers();
    if (d->preview) {
        QObject::connect(d->preview, &core::facade::Preview::liveSceneChanged, d, [this] { d->onLiveBoxChanged(); });
        QObject::connect(d->preview, &core::facade::Preview::editedSceneChanged, d,
                         [this] { d->onPreviewBoxChanged(); });
        // The order matters: the live scene is shown first, then replaced by the edited scene if a
        // different one is open.
        d->onLiveBoxChanged();
        d->onPreviewBoxChanged();
    }
}

EditBoxRenderer::~EditBoxRenderer()
{
    delete d;
}

void EditBoxRenderer::setBackgroundColor(QColor const& color)
{
    d->backgroundColor = color;
    // Asks for a repaint directly, so the colour does not depend on the timer running.
    update();
}

int EditBoxRenderer::scene() const
{
    return d->shown();
}

QRect EditBoxRenderer::pictureRect() const
{
    return d->pictureRect();
}

void EditBoxRenderer::paintEvent(QPaintEvent*)
{
    d->paint();
}

void EditBoxRenderer::resizeEvent(QResizeEvent*)
{
    // Moves the layers at once instead of waiting for the next paint. Without a scene there is no
    // picture to line them up with.
    if (d->shown() >= 0)
        d->placeLayers(d->pictureRect());
}

void EditBoxRenderer::showEvent(QShowEvent* event)
{
    d->onShown();
    QWidget::showEvent(event);
}

void EditBoxRenderer::hideEvent(QHideEvent* event)
{
    d->onHidden();
    QWidget::hideEvent(event);
}

} // namespace ui::video
