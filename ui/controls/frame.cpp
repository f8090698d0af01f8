#include "ui/controls/frame.h"

#include "ui/common/color_table.h"
#include "ui/common/colored_state.h"
#include "ui/common/state.h"
#include "ui/common/types/dpi.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ui::controls {

using ui::common::ColorTable;
using ui::common::State;
using ui::common::VisualState;

struct Frame::Impl
{
    explicit Impl(Frame* owner) : owner(owner)
    {
        borderState.setTable(ColorTable(QColor("#CFD2D2"), QColor("#9DD6EB"), QColor("#9DD6EB"), QColor("#EAEBEB")));
        backgroundState.setTable(
            ColorTable(QColor("#FFFFFF"), QColor("#DDF3FB"), QColor("#C8EDFA"), QColor("#F4F4F4")));
    }

    VisualState visualState() const
    {
        if (!owner->isEnabled())
            return VisualState::disabled;
        if (pressed)
            return VisualState::pressed;
        if (owner->underMouse())
            return VisualState::hover;
        return VisualState::normal;
    }

    void updateState()
    {
        State const state(stateId, visualState());
        backgroundState.transToState(state, transitionDuration);
        // A frame without border keeps the border colour it had, so turning the border on shows it until the
        // next change of state.
        if (borderEnabled)
            borderState.transToState(state, transitionDuration);
    }

    Frame* owner;
    int stateId = 0;
    double borderWidth = ui::common::types::DPIX(1);
    double borderRadius = ui::common::types::DPIX(3);
    bool borderEnabled = true;
    ui::common::ColoredState borderState;
    ui::common::ColoredState backgroundState;
    int transitionDuration = 180;
    bool pressed = false;
};

Frame::Frame(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    connect(
        &d->borderState, &ui::common::ColoredState::currentColorChanged, this,
        [this] {
            update();
            emit borderColorChanged();
        },
        Qt::DirectConnection);
    connect(
        &d->backgroundState, &ui::common::ColoredState::currentColorChanged, this,
        [this] {
            update();
            emit backgroundColorChanged();
        },
        Qt::DirectConnection);
}

Frame::~Frame() = default;

void Frame::setBorderColors(ColorTable const& colors)
{
    d->borderState.setTable(colors);
}

void Frame::setBackgroundColors(ColorTable const& colors)
{
    d->backgroundState.setTable(colors);
}

ColorTable Frame::borderColors() const
{
    return d->borderState.table();
}

ColorTable Frame::backgroundColors() const
{
    return d->backgroundState.table();
}

QColor Frame::currentBorderColor() const
{
    return d->borderState.currentColor();
}

QColor Frame::currentBackgroundColor() const
{
    return d->backgroundState.currentColor();
}

void Frame::setBorderEnabled(bool enabled)
{
    if (d->borderEnabled == enabled)
        return;
    d->borderEnabled = enabled;
    update();
    emit borderEnabled(enabled);
}

bool Frame::isBorderEnabled() const
{
    return d->borderEnabled;
}

void Frame::setBorderWidth(double width)
{
    if (d->borderWidth == width)
        return;
    d->borderWidth = width;
    update();
    emit borderWidthChanged();
}

double Frame::borderWidth() const
{
    return d->borderWidth;
}

void Frame::setBorderRadius(double radius)
{
    if (d->borderRadius == radius)
        return;
    d->borderRadius = radius;
    update();
    emit borderRadiusChanged();
}

double Frame::borderRadius() const
{
    return d->borderRadius;
}

void Frame::setState(State const& state)
{
    d->borderState.setState(state);
    d->backgroundState.setState(state);
}

void Frame::transToState(State const& state, int durationMs)
{
    d->borderState.transToState(state, durationMs);
    d->backgroundState.transToState(state, durationMs);
}

void Frame::setTransitionDuration(int durationMs)
{
    d->transitionDuration = durationMs;
}

void Frame::activateState(int id)
{
    d->stateId = id;
    d->updateState();
}

void Frame::mousePressEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        d->pressed = true;
        d->updateState();
    }
    QWidget::mousePressEvent(event);
}

void Frame::mouseReleaseEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        d->pressed = false;
        d->updateState();
    }
    QWidget::mouseReleaseEvent(event);
}

void Frame::enterEvent(QEvent*)
{
    d->updateState();
}

void Frame::leaveEvent(QEvent*)
{
    d->updateState();
}

void Frame::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // A disabled widget is sent no mouse events: without this it would keep its last look until the pointer
        // came back, and a press it never saw released would return as a stuck press once enabled again.
        if (!isEnabled())
            d->pressed = false;
        d->updateState();
    }
    QWidget::changeEvent(event);
}

void Frame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QRectF area(0, 0, width(), height());
    if (d->borderEnabled) {
        // Whole pixels: a fractional pen blurs the line across two rows.
        painter.setPen(QPen(d->borderState.currentColor(), static_cast<int>(d->borderWidth)));
        area = QRectF(0.5, 0.5, width() - 1, height() - 1);
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(QBrush(d->backgroundState.currentColor()));
    QPainterPath path;
    path.addRoundedRect(area, d->borderRadius, d->borderRadius);
    painter.drawPath(path.simplified());
}

} // namespace ui::controls

#include "moc_frame.cpp"
