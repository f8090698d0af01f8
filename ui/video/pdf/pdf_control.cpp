/*
 * Keeps an overlay, its page panel and its scroll bar in step with one layer of the facade.
 * setLayer() binds a layer id, then refreshSource() finds out whether the layer shows a document
 * and runs position, fit, rotation and scale in turn. Later changes reach the refresh methods
 * through queued signals, filtered by the bound id. Pointer and wheel input goes the other way, as
 * scroll calls on the facade, and the resulting view is read back from documentView() when needed.
 */
#include "ui/video/pdf/pdf_control.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "ui/video/layer_controls/placement.h"
#include "ui/video/pdf/pdf_control_panel.h"
#include "ui/video/pdf/scroll_bar.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>

#include <cmath>
#include <limits>

namespace ui::video {

// A QObject so that it can filter the panel's events and be the context of the facade connections,
// which end with it. The bar and the panel are the control's child widgets, so Qt deletes them,
// not this class.
class PdfControl::Impl : public QObject
{
public:
    Impl(PdfControl* control, core::facade::Facades* facades)
        : control(control), layers(facades ? &facades->layers() : nullptr), bar(new ScrollBar(control)),
          panel(new pdf::ControlPanel(control))
    {
        bar->raise();
        panel->raise();
        // A panel whose counter grows or shrinks stays centred.
        panel->installEventFilter(this);
        // Without a facade nothing is connected, and setLayer() turns any id into 0.
        if (!layers)
            return;
        using core::facade::Layers;
        // Queued, so the slot runs later from the event loop. The id is compared on arrival, which
        // drops a signal for a layer that was unbound in the meantime.
        connect(
            layers, &Layers::geometryChanged, this,
            [this](int layerId) {
                if (layerId == layer)
                    refreshGeometry();
            },
            Qt::QueuedConnection);
        connect(
            layers, &Layers::transformChanged, this,
            [this](int layerId) {
                if (layerId == layer)
                    refreshTransform();
            },
            Qt::QueuedConnection);
        connect(
            layers, &Layers::sourceChanged, this,
            [this](int layerId) {
                if (layerId == layer)
                    refreshSource();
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
        // The filter only watches; false lets the panel handle the event itself.
        return false;
    }

    // The document of the bound layer, when it shows one that opened.
    std::optional<core::facade::Layers::DocumentView> view() const
    {
        return layers && layer && hasDocument ? layers->documentView(layer) : std::nullopt;
    }

    std::optional<QRectF> geometry() const
    {
        auto const info = layers && layer ? layers->layer(layer) : std::nullopt;
        if (!info)
            return std::nullopt;
        return info->geometry;
    }

    void refreshDocument()
    {
        hasDocument = layers && layer && layers->documentView(layer).has_value();
        // The children get layer 0 when no document is open, so the buttons do nothing and the bar
        // paints no thumb.
        int const shown = hasDocument ? layer : 0;
        bar->setDocument(layers, shown);
        panel->setDocument(layers, shown);
    }

    void refreshSource()
    {
        // Comes first because the steps below test hasDocument.
        refreshDocument();
        control->setVisible(hasDocument);
        control->updatePosition();
        if (hasDocument)
            layers->fitDocumentToLayer(layer);
        // Runs after the fit, so the scale taken from the layer's zoom is the last one set.
        refreshTransform();
    }

    void refreshGeometry()
    {
        control->updatePosition();
        if (hasDocument)
            layers->fitDocumentToLayer(layer);
    }

    // The layer's turn and zoom become the document's: the zoom's range 1 to 4 spans the document's scale range.
    void refreshTransform()
    {
        auto const info = hasDocument ? layers->layer(layer) : std::nullopt;
        if (!info)
            return;
        int const rotation = info->transform.rotation;
        // A rotation outside 0 to 3 counts as 0. The view is read only afterwards, so the scale
        // range below is the one reported after the turn.
        layers->setDocumentRotation(layer, rotation >= 0 && rotation <= 3 ? rotation : 0);
        auto const shown = layers->documentView(layer);
        if (!shown)
            return;
        double const zoom = info->transform.scale;
        // With a range of 0.5 to 3.5, zoom 1 gives 0.5, zoom 2 gives 0.5 + 3 * 1 / 3 = 1.5 and
        // zoom 4 gives 3.5.
        double const scale = shown->minScale + (shown->maxScale - shown->minScale) * (zoom - 1) / 3;
        layers->setDocumentScale(layer, scale, lastPosition);
    }

    void placePanel()
    {
        QWidget const* const parent = control->parentWidget();
        // The control's geometry is in its parent's coordinates, so the area is the parent's
        // rectangle starting at 0, 0.
        QRect const area = parent ? QRect(0, 0, parent->width(), parent->height()) : QRect();
        ui::video::helper::layoutControlPanelInsideLayer(panel, area, control->geometry());
    }

    QPointF normalised(QPoint const& position) const
    {
        // The divisor is at least 1, so a control without width or height causes no division by
        // zero. On a control 400 wide, x 100 becomes 0.25.
        return QPointF(double(position.x()) / std::max(control->width(), 1),
                       double(position.y()) / std::max(control->height(), 1));
    }

    PdfControl* const control;
    QPointer<core::facade::Layers> const layers;
    ScrollBar* const bar;
    pdf::ControlPanel* const panel;
    int layer = 0;
    bool hasDocument = false;
    // The pointer's last place over the control, in fractions of its size: the spot a zoom keeps in place.
    QPointF lastPosition{0, 0};
    // Set by a press with Ctrl, cleared by a release or a new binding.
    bool dragging = false;
};

PdfControl::PdfControl(QWidget* parent, core::facade::Facades* facades)
    : QWidget(parent), d(std::make_unique<Impl>(this, facades))
{
    // Moves must arrive with no button held too, so that lastPosition follows the pointer before a
    // zoom.
    setAttribute(Qt::WA_MouseTracking);
    hide();
}

PdfControl::~PdfControl() = default;

void PdfControl::setLayer(int layerId)
{
    d->layer = d->layers ? layerId : 0;
    d->dragging = false;
    if (!d->layer) {
        // With the id at 0 this detaches the bar and the panel from the old layer.
        d->refreshDocument();
        hide();
        return;
    }
    d->refreshSource();
}

int PdfControl::layer() const
{
    return d->layer;
}

void PdfControl::updatePosition()
{
    std::optional<QRectF> const geometry = d->geometry();
    if (!geometry)
        return;
    QRect const rect = ui::video::helper::layerGeometryToScreenGeometry(*geometry, parentWidget());
    if (!rect.isValid())
        return;
    // The control is placed first: the bar takes its size from it and the panel its place.
    setGeometry(rect);
    d->bar->updatePosition();
    d->placePanel();
}

void PdfControl::setMouseOverLayer(bool) {}

void PdfControl::enterEvent(QEvent* event)
{
    d->panel->show();
    event->ignore();
}

void PdfControl::leaveEvent(QEvent* event)
{
    d->panel->hide();
    event->ignore();
}

void PdfControl::mousePressEvent(QMouseEvent* event)
{
    // Ctrl must be the only modifier; Ctrl with Shift goes to the parent.
    if (!d->view() || event->modifiers() != Qt::ControlModifier) {
        event->ignore();
        return;
    }
    d->lastPosition = d->normalised(event->pos());
    d->dragging = true;
    event->accept();
}

void PdfControl::mouseMoveEvent(QMouseEvent* event)
{
    auto const shown = d->view();
    if (!shown) {
        event->ignore();
        return;
    }
    QPointF const position = d->normalised(event->pos());
    // At the smallest scale a drag scrolls nothing, but the position is still recorded as the
    // anchor of a later zoom.
    if (!d->dragging || std::abs(shown->scale - shown->minScale) < std::numeric_limits<double>::epsilon()) {
        d->lastPosition = position;
        event->ignore();
        return;
    }
    // A share of the control becomes the same share of the view: a move by 0.1 of the width over a
    // view 600 wide scrolls by 60 document pixels.
    QPoint const offset(static_cast<int>(shown->viewRect.width() * (position.x() - d->lastPosition.x())),
                        static_cast<int>(shown->viewRect.height() * (position.y() - d->lastPosition.y())));
    d->layers->scrollDocument(d->layer, offset);
    d->lastPosition = position;
    event->accept();
}

void PdfControl::mouseReleaseEvent(QMouseEvent* event)
{
    d->dragging = false;
    event->ignore();
}

void PdfControl::wheelEvent(QWheelEvent* event)
{
    if (!d->view() || event->modifiers() != Qt::NoModifier) {
        event->ignore();
        return;
    }
    // A common wheel notch is 120 units and so scrolls by 120 document pixels, up when positive.
    d->bar->scrollToY(event->angleDelta().y());
    event->accept();
}

} // namespace ui::video

#include "moc_pdf_control.cpp"
