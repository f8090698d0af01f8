/*
 * Lays a control over a presentation layer and shows its panel while the mouse is inside. setLayer
 * binds a layer ID; from then on the facade's queued signals move the control with the layer,
 * refresh it on a new source, show or hide it by conversion state, and unbind it when the layer
 * goes. All these paths share the one layer field, where 0 means that nothing is bound.
 */
#include "ui/video/presentation/presentation_control.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "ui/video/layer_controls/placement.h"
#include "ui/video/presentation/presentation_control_panel.h"

#include <QEvent>
#include <QPointer>

namespace ui::video {

namespace {

// The slides are ready.
constexpr int kConverted = 1;

} // namespace

class PresentationControl::Impl : public QObject
{
public:
    Impl(PresentationControl* control, core::facade::Facades* facades)
        : control(control), layers(facades ? &facades->layers() : nullptr),
          panel(new presentation::ControlPanel(control))
    {
        // A panel whose counter grows or shrinks stays centred.
        panel->installEventFilter(this);
        // Without facades nothing is connected, and setLayer keeps the control hidden.
        if (!layers)
            return;
        using core::facade::Layers;
        // Each handler compares the ID when the queued call arrives, so a report for a layer bound
        // earlier is ignored.
        connect(
            layers, &Layers::geometryChanged, this,
            [this](int layerId) {
                if (layerId == layer)
                    this->control->updatePosition();
            },
            Qt::QueuedConnection);
        connect(
            layers, &Layers::sourceChanged, this,
            [this](int layerId) {
                if (layerId == layer)
                    update();
            },
            Qt::QueuedConnection);
        connect(
            layers, &Layers::presentationStateChanged, this,
            [this](int layerId) {
                if (layerId == layer)
                    applyVisibility();
            },
            Qt::QueuedConnection);
        connect(
            layers, &Layers::layerGone, this,
            [this](int layerId) {
                if (layerId == layer)
                    this->control->setLayer(0);
            },
            Qt::QueuedConnection);
        // A layer taken out of its scene may live on a while (a selection still holds it): it is gone for the
        // control all the same.
        connect(
            layers, &Layers::layersChanged, this, [this] { letGoOfRemovedLayer(); }, Qt::QueuedConnection);
    }

    // The signal names no layer, so the bound one is looked up. A negative scene ID means that it
    // is in no scene.
    void letGoOfRemovedLayer()
    {
        if (!layer)
            return;
        auto const info = layers->layer(layer);
        if (!info || info->sceneId < 0)
            control->setLayer(0);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == panel && event->type() == QEvent::Resize)
            placePanel();
        // The event is only watched; returning false lets the panel handle its own resize.
        return false;
    }

    // Binds the panel first, then places the control, and shows it last, so it does not appear
    // with the old content or position. A source that is no presentation unbinds the panel but
    // keeps the layer, so a later source change can bring it back.
    void update()
    {
        bool const present = layers && layer && layers->presentationView(layer).has_value();
        panel->setPresentation(layers, present ? layer : 0);
        control->updatePosition();
        applyVisibility();
    }

    // Any state but the converted one hides the control, as does a missing view.
    void applyVisibility()
    {
        auto const view = layers && layer ? layers->presentationView(layer) : std::nullopt;
        control->setVisible(view && view->state == kConverted);
    }

    // The area and the control's geometry are both in the parent's coordinates, so they can be
    // compared directly.
    void placePanel()
    {
        QWidget const* const parent = control->parentWidget();
        QRect const area = parent ? QRect(0, 0, parent->width(), parent->height()) : QRect();
        ui::video::helper::layoutControlPanelInsideLayer(panel, area, control->geometry());
    }

    PresentationControl* const control;
    // Turns null when the facade is destroyed, which is why it is tested before each use.
    QPointer<core::facade::Layers> const layers;
    presentation::ControlPanel* const panel;
    int layer = 0;
};

PresentationControl::PresentationControl(QWidget* parent, core::facade::Facades* facades)
    : QWidget(parent), d(std::make_unique<Impl>(this, facades))
{
    // Hidden until a layer with converted slides is bound; otherwise it would appear together with
    // its parent.
    hide();
}

PresentationControl::~PresentationControl() = default;

// An ID of 0 unbinds, and without a facade any ID is treated as 0.
void PresentationControl::setLayer(int layerId)
{
    d->layer = d->layers ? layerId : 0;
    if (!d->layer) {
        d->panel->setPresentation(nullptr, 0);
        hide();
        return;
    }
    d->update();
}

int PresentationControl::layer() const
{
    return d->layer;
}

void PresentationControl::updatePosition()
{
    auto const info = d->layers && d->layer ? d->layers->layer(d->layer) : std::nullopt;
    if (!info)
        return;
    QRect const rect = ui::video::helper::layerGeometryToScreenGeometry(info->geometry, parentWidget());
    // With no valid rectangle the control keeps its last place.
    if (!rect.isValid())
        return;
    setGeometry(rect);
    // Must follow setGeometry, since placePanel reads the control's new geometry.
    d->placePanel();
}

// Does nothing: the panel follows this widget's own enter and leave events.
void PresentationControl::setMouseOverLayer(bool) {}

void PresentationControl::enterEvent(QEvent* event)
{
    d->panel->show();
    event->ignore();
}

void PresentationControl::leaveEvent(QEvent* event)
{
    d->panel->hide();
    event->ignore();
}

} // namespace ui::video

#include "moc_presentation_control.cpp"
