#include "ui/containers/scrolling/scroll_bar.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/animation/color.h"
#include "ui/helpers/animation/number.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ui::containers::scrolling {

namespace {

int const hoverMs = 120;

ui::common::ColorTable defaultSliderColors()
{
    QColor const base(QStringLiteral("#8FA7B0"));
    QColor faint = base;
    faint.setAlphaF(0.3);
    return ui::common::ColorTable(faint, base, base, faint);
}

double clampShare(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

class ScrollBar::Impl : public QObject
{
public:
    Impl(ScrollBar* bar, Qt::Orientation orientation)
        : bar(bar), orientation(orientation), sliderColors(defaultSliderColors()),
          minimumHandleLength(ui::common::types::DPIY(16)),
          hoveredThickness(orientation == Qt::Horizontal ? int(ui::common::types::DPIY(4))
                                                         : int(ui::common::types::DPIX(4))),
          thickness(hoveredThickness), handleColor(sliderColors.color(ui::common::State()))
    {}

    ui::common::VisualState visualState() const
    {
        if (!bar->isEnabled())
            return ui::common::VisualState::disabled;
        if (pressed)
            return ui::common::VisualState::pressed;
        if (hovered)
            return ui::common::VisualState::hover;
        return ui::common::VisualState::normal;
    }

    QColor stateColor() const { return sliderColors.color(ui::common::State(0, visualState())); }

    void hoverChanged() { emit bar->currentThicknessChanged(); }
    void updateWidget() { bar->update(); }

    // Along the bar's axis, and across it.
    int length() const { return orientation == Qt::Horizontal ? bar->width() : bar->height(); }
    int crossSize() const { return orientation == Qt::Horizontal ? bar->height() : bar->width(); }
    int handleLength() const { return std::max(minimumHandleLength, int(length() * sliderLength)); }
    // What the handle can travel; none when even the shortest handle fills the bar.
    int freeTravel() const { return std::max(0, length() - handleLength()); }
    int handleStart() const { return int(freeTravel() * sliderPos); }

    int pointerPos(QMouseEvent const* event) const
    {
        QPointF const pos = event->localPos();
        return int(std::lround(orientation == Qt::Horizontal ? pos.x() : pos.y()));
    }

    // A share of the free travel for a handle start in pixels; a handle without travel stays at the start.
    double shareOf(double start) const
    {
        int const travel = freeTravel();
        return travel > 0 ? clampShare(start / travel) : 0.0;
    }

    bool moveSlider(double position)
    {
        position = clampShare(position);
        if (position == sliderPos)
            return false;
        sliderPos = position;
        emit bar->sliderMoved();
        bar->update();
        return true;
    }

    ScrollBar* const bar;
    Qt::Orientation const orientation;
    QColor backColor = Qt::transparent;
    ui::common::ColorTable sliderColors;
    bool backgroundHidable = false;
    double sliderLength = 1.0;
    double sliderPos = 0.0;
    double grabOffset = 0.0;
    int const minimumHandleLength;
    bool sliderHidden = false;
    int hoveredThickness;
    int thickness;
    bool rounded = true;
    ui::helpers::animation::Color handleColor;
    ui::helpers::animation::Number hoverProgress{0.0};
    bool pressed = false;
    // Qt's own under-mouse flag follows only the pointer events the window system reports; the bar's look follows
    // the enter and leave events it is given.
    bool hovered = false;
};

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), d(new Impl(this, orientation))
{
    if (orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(&d->hoverProgress, &ui::helpers::animation::Number::valueChanged, d, &Impl::hoverChanged);
    connect(&d->handleColor, &ui::helpers::animation::Color::changed, d, &Impl::updateWidget);
}

ScrollBar::~ScrollBar()
{
    delete d;
}

Qt::Orientation ScrollBar::orientation() const
{
    return d->orientation;
}

void ScrollBar::setSliderLength(double length)
{
    d->sliderLength = clampShare(length);
    update();
}

double ScrollBar::sliderLength() const
{
    return d->sliderLength;
}

void ScrollBar::setSliderPos(double position)
{
    position = clampShare(position);
    if (position == d->sliderPos)
        return;
    d->sliderPos = position;
    update();
}

double ScrollBar::sliderPos() const
{
    return d->sliderPos;
}

void ScrollBar::moveSliderTo(double position)
{
    d->moveSlider(position);
}

void ScrollBar::hideSlider()
{
    if (d->sliderHidden)
        return;
    d->sliderHidden = true;
    update();
}

void ScrollBar::showSlider()
{
    if (!d->sliderHidden)
        return;
    d->sliderHidden = false;
    update();
}

bool ScrollBar::isSliderHidden() const
{
    return d->sliderHidden;
}

void ScrollBar::setSliderColors(ui::common::ColorTable const& colors)
{
    d->sliderColors = colors;
    d->handleColor.setColor(d->stateColor());
}

void ScrollBar::setBackColor(QColor const& color)
{
    d->backColor = color;
}

void ScrollBar::setBackgroundHidable(bool hidable)
{
    d->backgroundHidable = hidable;
}

void ScrollBar::setThickness(int thickness)
{
    if (thickness == d->thickness)
        return;
    d->thickness = thickness;
    update();
}

int ScrollBar::thickness() const
{
    return d->thickness;
}

void ScrollBar::setHoveredThickness(int thickness)
{
    d->hoveredThickness = thickness;
    update();
}

int ScrollBar::hoveredThickness() const
{
    return d->hoveredThickness;
}

void ScrollBar::setRounded(bool rounded)
{
    d->rounded = rounded;
    update();
}

int ScrollBar::currentThickness() const
{
    return int(d->thickness + d->hoverProgress.currentValue() * (d->hoveredThickness - d->thickness));
}

void ScrollBar::paintEvent(QPaintEvent*)
{
    if (d->sliderHidden)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    int const w = width();
    int const h = height();
    bool const horizontal = d->orientation == Qt::Horizontal;
    // The strip covers the normal thickness at the outer edge and whatever the widget has beyond it.
    if (!d->backgroundHidable) {
        QRect const strip = horizontal ? QRect(0, h - d->thickness, w, h) : QRect(w - d->thickness, 0, w, h);
        painter.fillRect(strip, d->backColor);
    }
    int const len = d->handleLength();
    int const start = d->handleStart();
    QRect const handle = horizontal ? QRect(start, 0, len, h) : QRect(0, start, w, len);
    painter.setPen(Qt::NoPen);
    painter.setBrush(d->handleColor.currentColor());
    if (d->rounded) {
        double const radius = std::min(len, d->crossSize()) / 2.0;
        painter.drawRoundedRect(handle, radius, radius, Qt::AbsoluteSize);
    } else {
        painter.drawRect(handle);
    }
}

void ScrollBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    d->pressed = true;
    int const p = d->pointerPos(event);
    int const len = d->handleLength();
    int const start = d->handleStart();
    // A press on the track brings the handle's centre under the pointer before the drag takes hold of it.
    if (p - start < 0 || p - start >= len)
        d->moveSlider(d->shareOf(p - len / 2.0));
    d->grabOffset = double(p - d->handleStart()) / len;
    d->handleColor.transToColor(d->stateColor(), hoverMs);
    emit scrolledByUser();
}

void ScrollBar::mouseMoveEvent(QMouseEvent* event)
{
    // Only the left button holds the handle; a drag with another one would move it by a stale grab point.
    if (!d->pressed) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    int const len = d->handleLength();
    d->moveSlider(d->shareOf(int(d->pointerPos(event) - len * d->grabOffset)));
    emit scrolledByUser();
}

void ScrollBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    d->pressed = false;
    d->handleColor.transToColor(d->stateColor(), hoverMs);
}

void ScrollBar::enterEvent(QEvent* event)
{
    d->hovered = true;
    d->hoverProgress.transToValue(1.0, hoverMs);
    d->handleColor.transToColor(d->stateColor(), hoverMs);
    QWidget::enterEvent(event);
}

void ScrollBar::leaveEvent(QEvent* event)
{
    d->hovered = false;
    d->hoverProgress.transToValue(0.0, hoverMs);
    d->handleColor.transToColor(d->stateColor(), hoverMs);
    QWidget::leaveEvent(event);
}

void ScrollBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        d->handleColor.transToColor(d->stateColor(), hoverMs);
    QWidget::changeEvent(event);
}

} // namespace ui::containers::scrolling

#include "moc_scroll_bar.cpp"
