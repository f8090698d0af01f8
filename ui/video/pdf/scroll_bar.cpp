/*
 * Draws a document's scroll thumb and turns presses and drags on the bar into scroll calls on the
 * facade. The position is not stored: each paint and each jump works out the thumb afresh from
 * documentView(). A scroll therefore shows once the facade reports documentViewChanged, which
 * triggers a repaint. Hover and drag flags choose the colour, and two animations carry colour and
 * width to their new values, repainting on each change.
 */
#include "ui/video/pdf/scroll_bar.h"

#include "core/facade/layers.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/animation/color.h"
#include "ui/helpers/animation/number.h"
#include "ui/video/pdf/scroll_thumb.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace ui::video {

namespace {

constexpr int kTransitionMs = 150;

// One base colour at two strengths, 30 percent opaque and fully opaque.
ui::common::ColorTable thumbColors()
{
    QColor faint(0x8F, 0xA7, 0xB0);
    faint.setAlphaF(0.3);
    QColor const full(0x8F, 0xA7, 0xB0);
    return ui::common::ColorTable(faint, full, full, faint);
}

} // namespace

class ScrollBar::Impl : public QObject
{
public:
    explicit Impl(ScrollBar* bar) : bar(bar)
    {
        // The animations only hold values; paintEvent() reads the current ones, so each change has
        // to ask for a repaint.
        connect(&color, &ui::helpers::animation::Color::changed, bar, qOverload<>(&QWidget::update));
        connect(&thumbWidth, &ui::helpers::animation::Number::valueChanged, bar, qOverload<>(&QWidget::update));
    }

    std::optional<core::facade::Layers::DocumentView> view() const
    {
        return layers && layerId ? layers->documentView(layerId) : std::nullopt;
    }
    bool hasDocument() const { return view().has_value(); }

    std::optional<ui::video::pdf::Thumb> thumb() const
    {
        auto const shown = view();
        if (!shown)
            return std::nullopt;
        return ui::video::pdf::scrollThumb(shown->viewRect, shown->documentHeight, bar->height(), shortestThumb);
    }

    ui::common::State state() const
    {
        using ui::common::VisualState;
        // Dragging outranks hovering, so the thumb keeps its pressed colour when the pointer slips
        // off the bar during a drag.
        return ui::common::State(0, dragging ? VisualState::pressed
                                             : (hovered ? VisualState::hover : VisualState::normal));
    }

    void animateColor() { color.transToColor(colors.color(state()), kTransitionMs); }

    // The view moves so that the thumb's centre comes under the pointer.
    void jumpTo(QPoint const& position)
    {
        auto const shown = view();
        if (!shown)
            return;
        // Worked out from the present view on every call, so a drag adds up no error from earlier
        // moves.
        std::optional<int> const distance = ui::video::pdf::jumpDistance(shown->viewRect, shown->documentHeight,
                                                                         bar->height(), shortestThumb, position.y());
        if (distance && *distance != 0)
            layers->scrollDocument(layerId, QPoint(0, *distance));
    }

    ScrollBar* const bar;
    double const rightOffset = ui::common::types::DPIX(10);
    double const margin = ui::common::types::DPIY(8);
    double const shortestThumb = ui::common::types::DPIY(15);
    double const thinWidth = ui::common::types::DPIX(4);
    double const wideWidth = ui::common::types::DPIX(6);
    QPointer<core::facade::Layers> layers;
    int layerId = 0;
    QMetaObject::Connection viewMoved;
    bool dragging = false;
    bool hovered = false;
    // Members are initialised in the order they are declared: colors must stay above color, and
    // thinWidth above thumbWidth, since the later ones start from them.
    ui::common::ColorTable const colors = thumbColors();
    ui::helpers::animation::Color color{colors.color(ui::common::State())};
    ui::helpers::animation::Number thumbWidth{thinWidth};
};

ScrollBar::ScrollBar(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    setCursor(Qt::ArrowCursor);
}

ScrollBar::~ScrollBar() = default;

void ScrollBar::setDocument(core::facade::Layers* layers, int layerId)
{
    // Drops the previous layer's signal, so rebinding leaves one connection at most.
    QObject::disconnect(d->viewMoved);
    d->layers = layers;
    d->layerId = layers ? layerId : 0;
    if (layers && layerId)
        d->viewMoved = connect(
            layers, &core::facade::Layers::documentViewChanged, d.get(),
            [this](int changed) {
                if (changed == d->layerId)
                    update();
            },
            Qt::QueuedConnection);
    // Without a document the drag ends here, because mouseReleaseEvent() returns early and would
    // not clear the flag.
    if (!d->layerId)
        d->dragging = false;
    update();
}

void ScrollBar::scrollToY(int distance)
{
    if (d->layers && d->layerId)
        d->layers->scrollDocument(d->layerId, QPoint(0, distance));
}

void ScrollBar::updatePosition()
{
    QWidget const* const parent = parentWidget();
    if (!parent)
        return;
    double const width = d->wideWidth;
    // On a parent 800 wide at a scale factor of 1, left is 800 - 10 - 3 = 787, so the 6 wide strip
    // is centred on 790.
    int const left = static_cast<int>(parent->width() - d->rightOffset - width / 2);
    int const top = static_cast<int>(d->margin);
    // A layer lower than the two margins leaves no bar (Qt would keep a negative height).
    int const height = std::max(static_cast<int>(parent->height() - 2 * d->margin), 0);
    // A height of 0 also makes scrollThumb() return nothing, so no thumb is painted.
    setGeometry(left, top, static_cast<int>(width), height);
}

void ScrollBar::paintEvent(QPaintEvent*)
{
    std::optional<ui::video::pdf::Thumb> const thumb = d->thumb();
    double const width = d->thumbWidth.currentValue();
    if (!thumb || (width == 0 && thumb->length == 0))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(d->color.currentColor());
    // The thumb starts at the bar's left edge, so it widens to the right.
    painter.drawRoundedRect(QRectF(0, thumb->top, width, thumb->length), double(ui::common::types::DPIX(4)),
                            double(ui::common::types::DPIY(4)));
}

void ScrollBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !d->hasDocument()) {
        event->ignore();
        return;
    }
    // Set before animateColor(), which reads the flag through state(). The jump also makes a plain
    // click on the bar scroll, without any move.
    d->dragging = true;
    d->jumpTo(event->pos());
    d->animateColor();
    event->accept();
}

void ScrollBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !d->hasDocument()) {
        event->ignore();
        return;
    }
    d->dragging = false;
    d->animateColor();
    event->accept();
}

void ScrollBar::mouseMoveEvent(QMouseEvent* event)
{
    // Moves count only after an accepted left press. They are accepted either way, so the PDF
    // control beneath does not get them.
    if (d->dragging)
        d->jumpTo(event->pos());
    event->accept();
}

void ScrollBar::enterEvent(QEvent* event)
{
    d->hovered = true;
    // Only the painted width changes; the widget already has the wide width, so its hit area stays
    // the same.
    d->thumbWidth.transToValue(d->wideWidth, kTransitionMs);
    d->animateColor();
    event->ignore();
}

void ScrollBar::leaveEvent(QEvent* event)
{
    d->hovered = false;
    d->thumbWidth.transToValue(d->thinWidth, kTransitionMs);
    d->animateColor();
    event->ignore();
}

} // namespace ui::video

#include "moc_scroll_bar.cpp"
