/*
 * Keeps a table of overlay controls, one list per kind, in step with the layers of one scene.
 * setScene subscribes to the scene's layer changes and runs updateLayerControls, which grows or
 * shrinks each list, binds control i to layer i and settles the stacking. Pointer moves go through
 * trackPointer, which finds the hovered layer and tells the controls; a resize only places them
 * again. The controls are made as children of the manager, so the table holds plain pointers.
 */
#include "ui/video/layer_controls/layer_controls_manager.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "ui/video/layer_controls/common_buttons.h"
#include "ui/video/layer_controls/hover_layer_controls.h"
#include "ui/video/layer_controls/i_layer_control.h"
#include "ui/video/movie/movie_control.h"
#include "ui/video/pdf/pdf_control.h"
#include "ui/video/presentation/presentation_control.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPointer>

#include <vector>

namespace ui::video {

namespace {

using Maker = ILayerControl* (*)(QWidget* parent, core::facade::Facades* core);

// Gives the control classes one common function signature, so that the kinds table can hold their
// construction as a pointer.
template <class Control> ILayerControl* make(QWidget* parent, core::facade::Facades* core)
{
    return new Control(parent, core);
}

struct Kind
{
    Maker make;
    // Raised above the controls of every other kind after each update.
    bool onTop;
};

// The kinds of control every layer gets, in the order in which they are kept, made and stacked (later kinds over
// earlier ones, and the kinds on top over all).
std::vector<Kind> const kinds = {
    {&make<MovieControl>, false},
    {&make<PdfControl>, false},
    {&make<CommonButtons>, true},
    {&make<PresentationControl>, false},
    {&make<MobileSourceLayerControl>, false},
    {&make<CameraLayerControl>, false},
};

// ILayerControl is not a QWidget, so the cast goes across to the object's other base at run time.
// It yields null for an object without a QWidget base, and the callers check for that.
QWidget* widgetOf(ILayerControl* control)
{
    return dynamic_cast<QWidget*>(control);
}

} // namespace

class LayerControlsManager::Impl : public QObject
{
public:
    Impl(LayerControlsManager* widget, core::facade::Facades* core)
        : widget(widget), core(core), layers(core ? &core->layers() : nullptr),
          scenes(core ? &core->scenes() : nullptr), table(kinds.size())
    {}

    // Asked afresh at each use, as the followed scene can be removed while sceneId still holds its
    // ID; the QPointers turn null when the facades they watch are destroyed.
    bool sceneAlive() const { return sceneId >= 0 && scenes && layers && scenes->exists(sceneId); }

    void updateLayerControls()
    {
        if (sceneAlive()) {
            QList<int> const order = layers->order(sceneId);
            for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
                QList<ILayerControl*>& list = table[kind];
                while (list.size() < order.size())
                    list.append(kinds[kind].make(widget, core));
                // Taken out of the table before their deferred deletion, so that nothing reaches them meanwhile.
                while (list.size() > order.size()) {
                    // Surplus controls go from the front, and the rest move up and are bound anew
                    // below: with three controls and two layers, the control at index 1 moves to 0
                    // and takes the first layer.
                    ILayerControl* const gone = list.takeFirst();
                    if (QWidget* const shown = widgetOf(gone))
                        shown->deleteLater();
                }
                for (int i = 0; i < list.size(); ++i) {
                    if (QWidget* const shown = widgetOf(list[i]))
                        shown->raise();
                    list[i]->setLayer(order[i]);
                    list[i]->updatePosition();
                }
            }
        }
        for (std::size_t kind = 0; kind < kinds.size(); ++kind)
            if (kinds[kind].onTop)
                for (ILayerControl* const control : table[kind])
                    if (QWidget* const shown = widgetOf(control))
                        shown->raise();
        // The layers under a pointer that stays put may have changed (one removed, another now at its place).
        if (widget->underMouse())
            trackPointer(widget->mapFromGlobal(QCursor::pos()));
    }

    void trackPointer(QPoint const& position)
    {
        // Later hits overwrite earlier ones, so the last layer containing the point wins. In a
        // widget of 800 x 600 the position (200, 150) becomes (0.25, 0.25), the scale of the
        // layers' geometry.
        int hovered = 0;
        if (sceneAlive() && widget->width() > 0 && widget->height() > 0) {
            QPointF const point(double(position.x()) / widget->width(), double(position.y()) / widget->height());
            for (core::facade::LayerInfo const& layer : layers->layers(sceneId))
                if (layer.geometry.contains(point))
                    hovered = layer.id;
        }
        // Goes through the whole table, so that the controls of the layer the pointer has just
        // left hear of it too.
        for (QList<ILayerControl*> const& list : table)
            for (ILayerControl* const control : list)
                control->setMouseOverLayer(hovered != 0 && control->layer() == hovered);
    }

    void leave()
    {
        for (QList<ILayerControl*> const& list : table)
            for (ILayerControl* const control : list)
                control->setMouseOverLayer(false);
    }

    LayerControlsManager* const widget;
    core::facade::Facades* const core;
    QPointer<core::facade::Layers> const layers;
    QPointer<core::facade::Scenes> const scenes;
    // One list per kind, in the kinds' order; the i-th control of a list serves the scene's i-th layer.
    std::vector<QList<ILayerControl*>> table;
    int sceneId = -1;
    QMetaObject::Connection layersConnection;
};

LayerControlsManager::LayerControlsManager(QWidget* parent, core::facade::Facades* core)
    : QWidget(parent), d(std::make_unique<Impl>(this, core))
{
    // Without tracking, move events would come only while a mouse button is held down, and plain
    // hovering would go unnoticed.
    setAttribute(Qt::WA_MouseTracking);
}

LayerControlsManager::~LayerControlsManager() = default;

void LayerControlsManager::setScene(int sceneId)
{
    disconnect(d->layersConnection);
    d->layersConnection = {};
    // An unknown scene counts as -1. The table is not touched then, so the controls keep their
    // layers until a later scene rebinds them.
    d->sceneId = d->scenes && d->scenes->exists(sceneId) ? sceneId : -1;
    if (d->sceneId < 0)
        return;
    int const bound = d->sceneId;
    d->layersConnection = connect(d->layers, &core::facade::Layers::layersChanged, d.get(), [this, bound](int id) {
        if (id == bound)
            d->updateLayerControls();
    });
    d->updateLayerControls();
}

int LayerControlsManager::scene() const
{
    return d->sceneId;
}

int LayerControlsManager::kindCount() const
{
    return int(d->table.size());
}

QList<ILayerControl*> LayerControlsManager::controls(int kind) const
{
    return kind >= 0 && kind < kindCount() ? d->table[std::size_t(kind)] : QList<ILayerControl*>();
}

void LayerControlsManager::mouseMoveEvent(QMouseEvent* event)
{
    d->trackPointer(event->pos());
    QWidget::mouseMoveEvent(event);
}

void LayerControlsManager::leaveEvent(QEvent* event)
{
    d->leave();
    QWidget::leaveEvent(event);
}

void LayerControlsManager::resizeEvent(QResizeEvent* event)
{
    // The layers' geometry is relative to this widget, so their pixel rectangles change with its
    // size even though the layers themselves do not.
    for (QList<ILayerControl*> const& list : d->table)
        for (ILayerControl* const control : list)
            control->updatePosition();
    QWidget::resizeEvent(event);
}

} // namespace ui::video

#include "moc_layer_controls_manager.cpp"
