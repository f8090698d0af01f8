#include "ui/video/edit_box_renderer.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/preview.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/i_player.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "ui/common/source_menu/source_menu.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/dialogs/playlist_settings_dialog.h"
#include "ui/video/drop_area.h"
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
    Impl(EditBoxRenderer* widget, core::facade::Facades* core)
        : widget(widget), collection(core && core->videoCore() ? core->videoCore()->boxCollection() : nullptr),
          preview(core ? &core->preview() : nullptr), core(core)
    {
        repaintTimer.setInterval(20);
        connect(&repaintTimer, &QTimer::timeout, widget, [widget] { widget->update(); });
        addSourceMark.load(QStringLiteral(":/images/live_video_frame/ico_addsource.png"));
    }

    ~Impl() override
    {
        // Deepest first: the drop area lives inside the mouse area.
        delete dropArea;
        delete mouseArea;
    }

    void buildLayers()
    {
        mouseArea = new MouseArea(preview, widget);
        dropArea = new DropArea(core, false, mouseArea);
        // The layer overlay controls are laid over the drop area here once they exist.
    }

    void showBox(core::video::box::IBox* shown)
    {
        box = shown;
        if (dropArea)
            dropArea->setScene(shown ? shown->id() : -1);
        widget->update();
    }

    void onLiveBoxChanged()
    {
        if (collection && preview)
            showBox(collection->boxByID(preview->liveScene()));
    }

    void onPreviewBoxChanged()
    {
        if (!collection || !preview)
            return;
        int const edited = preview->editedScene();
        if (edited >= 0 && edited != preview->liveScene())
            showBox(collection->boxByID(edited));
    }

    QRect pictureRect() const
    {
        QRect const framed = calculateFramedRect(QRect(0, 0, widget->width(), widget->height()), 16);
        return calculateFittedRect(framed, box ? box->previewSize() : QSize());
    }

    void placeLayers(QRect const& picture)
    {
        if (picture == placedFor)
            return;
        placedFor = picture;
        int const dx = DPIX(16);
        int const dy = DPIY(16);
        mouseArea->setGeometry(picture.adjusted(-dx, -dy, dx, dy));
        dropArea->setGeometry(mouseArea->rect());
    }

    void paint()
    {
        if (!box)
            return;
        QPainter painter(widget);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QRect const picture = pictureRect();
        QPainterPath bars;
        bars.addRect(QRect(0, 0, widget->width(), widget->height()));
        QPainterPath inner;
        inner.addRect(picture);
        painter.fillPath(bars.subtracted(inner), backgroundColor);

        QRectF const target(picture);
        box->drawPreview(&painter, target);
        core::video::box::IBox* const global = collection ? collection->globalBox() : nullptr;
        if (global)
            global->drawPreview(&painter, target);

        for (auto const& layer : box->layers()) {
            if (!layer || !layer->player() || !layer->player()->playlist() || !layer->player()->playlist()->empty())
                continue;
            QRectF const g = layer->geometry();
            int const centreX = picture.left() + int((g.x() + g.width() * 0.5) * picture.width());
            int const centreY = picture.top() + int((g.y() + g.height() * 0.5) * picture.height());
            painter.drawPixmap(centreX - (addSourceMark.width() - 1) / 2, centreY - (addSourceMark.height() - 1) / 2,
                               addSourceMark);
        }

        box->drawForUser(&painter, target);
        if (global)
            global->drawForUser(&painter, target);
        painter.end();
        placeLayers(picture);
    }

    void onShowContextMenu()
    {
        if (!widget->isVisible() || !collection)
            return;
        auto* const controller = collection->objectController();
        int const selected = core ? core->layers().selectedLayer() : 0;
        if (controller && selected > 0) {
            showLayerMenu(selected, controller->selectedLayer());
            return;
        }
        if (!box || box->pipMode() != core::video::pip::FreePip)
            return;
        ui::controls::menu::Menu menu;
        auto* const add = menu.addAction(QStringLiteral(":images/video/add_pip_layer"),
                                         QCoreApplication::translate("SourceMenu", "Add new layer"));
        QPointer<core::video::box::IBox> const target = box;
        connect(add, &QAction::triggered, this, [target] {
            if (target)
                target->createLayer();
        });
        menu.exec(QCursor::pos());
    }

    // The selected layer's source menu; what it hands back goes to that layer. The playlist dialogs still take the
    // engine's layer, which travels as the menu's content.
    void showLayerMenu(int layerId, QSharedPointer<core::video::layer::ILayer> const& layer)
    {
        QVariant const content = QVariant::fromValue(layer);
        ui::common::SourceMenu menu(true, false, true, {box ? box->id() : -1, layerId}, content, widget);
        QPointer<core::facade::Layers> const layers(&core->layers());
        connect(&menu, &ui::common::SourceMenu::itemTriggeredCreateSources, this,
                [layers, layerId](QVariant const&, QList<core::facade::SourceChoice> const& choices) {
                    if (layers)
                        layers->placeSources(layerId, choices);
                });
        connect(&menu, &ui::common::SourceMenu::itemTriggeredCreatePlaylist, this, [](QVariant const& value) {
            if (auto const target = value.value<QSharedPointer<core::video::layer::ILayer>>())
                target->setAsPlaylist(true);
        });
        connect(&menu, &ui::common::SourceMenu::itemTriggeredPlaylistProperties, this,
                [this, layerId](QVariant const&) { ui::dialogs::PlaylistSettingsDialog::showFor(core, layerId); });
        connect(&menu, &ui::common::SourceMenu::itemTriggeredClear, this, [](QVariant const& value) {
            auto const target = value.value<QSharedPointer<core::video::layer::ILayer>>();
            if (target && target->player() && target->player()->playlist())
                target->player()->playlist()->clear();
        });
        connect(&menu, &ui::common::SourceMenu::itemTriggeredOpenPlaylist, this, [this, layerId](QVariant const&) {
            if (core->layers().layer(layerId))
                ui::video::playlist::LoadSavePlaylistDialog().execLoad(core, layerId);
        });
        connect(&menu, &ui::common::SourceMenu::itemTriggeredSavePlaylist, this, [this, layerId](QVariant const&) {
            if (core->layers().layer(layerId))
                ui::video::playlist::LoadSavePlaylistDialog().execSave(core, layerId);
        });
        menu.exec(QCursor::pos());
    }

    void onShown()
    {
        repaintTimer.start();
        disconnect(contextMenuConnection);
        if (preview)
            contextMenuConnection =
                connect(preview, &core::facade::Preview::contextMenuRequested, this, &Impl::onShowContextMenu);
    }

    void onHidden()
    {
        repaintTimer.stop();
        disconnect(contextMenuConnection);
        contextMenuConnection = QMetaObject::Connection();
    }

    EditBoxRenderer* const widget;
    core::video::box::ICollection* const collection;
    QPointer<core::facade::Preview> const preview;
    // What the drop area reaches the layers and the effects through.
    core::facade::Facades* const core;
    QTimer repaintTimer;
    QPixmap addSourceMark;
    QRect placedFor;
    MouseArea* mouseArea = nullptr;
    DropArea* dropArea = nullptr;
    QPointer<core::video::box::IBox> box;
    QColor backgroundColor;
    QMetaObject::Connection contextMenuConnection;
};

EditBoxRenderer::EditBoxRenderer(core::facade::Facades* core, int sceneId, QWidget* parent) : QWidget(parent)
{
    initEditViewResources();
    d = new Impl(this, core);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_MouseTracking);
    d->box = d->collection && sceneId >= 0 ? d->collection->boxByID(sceneId) : nullptr;
    d->buildLayers();
    if (d->collection && d->preview) {
        QObject::connect(d->preview, &core::facade::Preview::liveSceneChanged, d, [this] { d->onLiveBoxChanged(); });
        QObject::connect(d->preview, &core::facade::Preview::editedSceneChanged, d,
                         [this] { d->onPreviewBoxChanged(); });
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
    update();
}

core::video::box::IBox* EditBoxRenderer::box() const
{
    return d->box;
}

int EditBoxRenderer::scene() const
{
    return d->box ? d->box->id() : -1;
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
    if (d->box)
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
