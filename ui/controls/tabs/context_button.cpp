/*
 * Draws an arrow icon shifted vertically by one animated offset, and keeps two flags that decide
 * when the offset may move. While pressed is set, from a press until the owner calls
 * contentHidden() or the mouse is released outside, hover changes leave the arrow where it is.
 * While the owner reports its own hover, the arrow's enter and leave events are ignored. Offset
 * and icon changes both end in update(), and paintEvent() reads the current values.
 */
#include "ui/controls/tabs/context_button.h"

#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/helpers/animation/number.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui::controls::tabs {

namespace {

int const nudgeMs = 100;
// Pixels, not design points: the nudge is a hint of motion, the same on every screen.
double const nudgeDistance = 3.0;

} // namespace

struct ContextButton::Impl
{
    explicit Impl(ContextButton* widget) : widget(widget), arrowIcon(QStringLiteral("toolbar_dropdown_arrow")) {}

    // Down while the arrow points down, up for every other look.
    double nudgeTarget() const { return arrowIcon.state().id() == 0 ? nudgeDistance : -nudgeDistance; }
    // With the nudge off every move goes to 0, so callers need not check the setting.
    void moveTo(double value) { offset.transToValue(nudge ? value : 0.0, nudgeMs); }

    ContextButton* widget;
    common::SvgIcon arrowIcon;
    helpers::animation::Number offset{0.0};
    bool pressed = false;
    bool ownerHover = false;
    bool nudge = true;
};

ContextButton::ContextButton(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    connect(&d->arrowIcon, &common::SvgIcon::repaintNeeded, this, qOverload<>(&QWidget::update), Qt::DirectConnection);
    connect(&d->offset, &helpers::animation::Number::valueChanged, this, qOverload<>(&QWidget::update),
            Qt::DirectConnection);
}

ContextButton::~ContextButton() = default;

void ContextButton::press()
{
    // Set before the signal, as an owner may show and close its drop-down within the emit;
    // contentHidden() then clears the flag last.
    d->pressed = true;
    emit showContent();
}

bool ContextButton::isPressed() const
{
    return d->pressed;
}

void ContextButton::updatePosition(bool ownerHovered) const
{
    d->ownerHover = ownerHovered;
    if (d->pressed || !isEnabled())
        return;
    d->moveTo(ownerHovered ? d->nudgeTarget() : 0.0);
}

void ContextButton::contentHidden()
{
    d->pressed = false;
    // Dropped as well, so the arrow rests even with the pointer still over the owner, until the
    // next enter event.
    d->ownerHover = false;
    if (isEnabled())
        d->moveTo(0.0);
}

void ContextButton::rotateContext(ArrowDirection direction)
{
    d->arrowIcon.transToState(common::State(static_cast<int>(direction), common::VisualState::normal));
}

void ContextButton::setNudgeEnabled(bool enabled)
{
    d->nudge = enabled;
    if (!enabled)
        d->offset.setValue(0.0);
}

void ContextButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (!contentsRect().contains(event->localPos().toPoint()))
        return;
    if (!d->pressed && isEnabled())
        d->moveTo(d->nudgeTarget());
    d->pressed = true;
}

void ContextButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that took the press, so the position may lie outside;
    // that cancels the click.
    if (event->button() != Qt::LeftButton || !d->pressed)
        return;
    if (contentsRect().contains(event->localPos().toPoint()))
        // Pressed holds until the owner reports its drop-down closed, so the arrow stays nudged meanwhile.
        emit showContent();
    else
        d->pressed = false;
}

void ContextButton::enterEvent(QEvent*)
{
    if (d->ownerHover || d->pressed || !isEnabled())
        return;
    d->moveTo(d->nudgeTarget());
}

void ContextButton::leaveEvent(QEvent*)
{
    if (d->ownerHover || d->pressed || !isEnabled())
        return;
    d->moveTo(0.0);
}

void ContextButton::paintEvent(QPaintEvent*)
{
    QSize const size = d->arrowIcon.recomendedSize();
    QRect const c = contentsRect();
    // Whole-number centring: in a contents width of 16 (0 to 15) an icon 8 wide starts at 7 - 3 =
    // 4. The vertical offset is cut towards zero, so 2.7 shifts by 2 pixels.
    int const left = (c.left() + c.right()) / 2 - (size.width() - 1) / 2;
    int const top = (c.top() + c.bottom()) / 2 + static_cast<int>(d->offset.currentValue()) - (size.height() - 1) / 2;
    QPainter painter(this);
    d->arrowIcon.draw(&painter, QRect(left, top, size.width(), size.height()));
}

} // namespace ui::controls::tabs

#include "moc_context_button.cpp"
