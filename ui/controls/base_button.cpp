/*
 * Turns raw mouse, key, focus and visibility events into clicks and a visual state. Handlers
 * change the pressed flag first and then call updateState(), which derives the look from the
 * enabled flag, the press and the pointer, and starts or stops the repeat timer. A left click is
 * reported on release over the button, either at once or, with skipClickIfDoubleClick, after a
 * delay that a double click cancels. State changes go through setState(), which drops repeats and
 * notifies onStateChanged() before stateChanged.
 */
#include "ui/controls/base_button.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

namespace ui::controls {

namespace {

// How long a click is held back when double clicks suppress it. A second press that comes later
// than this finds the click already sent, so both signals are emitted.
int const clickDelayMs = 180;
int const firstRepeatMs = 500;
int const nextRepeatMs = 100;

} // namespace

BaseButton::BaseButton(QWidget* parent) : QWidget(parent)
{
    init();
}

BaseButton::BaseButton(ui::common::State const& state, QWidget* parent) : QWidget(parent), state(state)
{
    init();
}

BaseButton::~BaseButton() = default;

void BaseButton::init()
{
    // The click's argument crosses queued connections and signal spies by its written name.
    static int const modifiersType = qRegisterMetaType<Qt::KeyboardModifiers>("Qt::KeyboardModifiers");
    Q_UNUSED(modifiersType)
    pressed = false;
    pressModifiers = Qt::NoModifier;
    delayedModifiers = Qt::NoModifier;
    autoRepeatEnabled = false;
    skipClickIfDoubleClick = false;
    useGeometricalMouseOver = false;
    // Members, yet children: a test finds them by name. A child member leaves its parent's list when it is
    // destroyed, before QObject's own destructor would delete it.
    autoRepeatTimer.setParent(this);
    autoRepeatTimer.setObjectName(QStringLiteral("autoRepeatTimer"));
    clickTimer.setParent(this);
    clickTimer.setObjectName(QStringLiteral("clickTimer"));
    connect(&autoRepeatTimer, &QTimer::timeout, this, &BaseButton::onAutoRepeatTimeout);
    connect(&clickTimer, &QTimer::timeout, this, &BaseButton::onClickTimeout);
    clickTimer.setInterval(clickDelayMs);
    clickTimer.setSingleShot(true);
    // The Tab key does not reach the button; keys work once it was clicked or given focus by code.
    setFocusPolicy(Qt::ClickFocus);
}

// Replaces the ID and keeps the visual state; setVisualState() does the reverse.
void BaseButton::activateState(int id)
{
    setState(ui::common::State(id, state.visualState()));
}

void BaseButton::setState(ui::common::State const& newState)
{
    // Lets the event handlers call updateState() as often as they like without flooding listeners.
    if (newState == state)
        return;
    // Stored before the notifications, so that handlers reading currentState() see the new value.
    state = newState;
    onStateChanged(state);
    emit stateChanged();
}

void BaseButton::setVisualState(ui::common::VisualState visualState)
{
    setState(ui::common::State(state.id(), visualState));
}

int BaseButton::activatedStateId() const
{
    return state.id();
}

ui::common::State BaseButton::currentState() const
{
    return state;
}

void BaseButton::setAutoRepeat(bool autoRepeat)
{
    autoRepeatEnabled = autoRepeat;
}

bool BaseButton::autoRepeat() const
{
    return autoRepeatEnabled;
}

void BaseButton::setSkipClickIfDoubleClick(bool skip)
{
    skipClickIfDoubleClick = skip;
}

void BaseButton::setUseGeometricalMouseOver(bool use)
{
    useGeometricalMouseOver = use;
}

bool BaseButton::isUnderMouse() const
{
    // Qt's enter and leave tracking gates the test unless the geometrical option is on; the cursor decides.
    if (!useGeometricalMouseOver && !testAttribute(Qt::WA_UnderMouse))
        return false;
    return isGeometricallyUnderMouse();
}

bool BaseButton::isGeometricallyUnderMouse() const
{
    return rect().contains(mapFromGlobal(QCursor::pos()));
}

// Disabled wins over everything. A press dragged off the button shows as hover and turns back to
// pressed when the pointer returns, so the user can see whether a release would click.
void BaseButton::updateState()
{
    using ui::common::VisualState;
    bool const under = isUnderMouse();
    VisualState visual = VisualState::normal;
    if (!isEnabled())
        visual = VisualState::disabled;
    else if (pressed && under)
        visual = VisualState::pressed;
    else if (pressed || under)
        visual = VisualState::hover;
    setVisualState(visual);
    updateClickTimer();
}

void BaseButton::updateClickTimer()
{
    if (autoRepeatEnabled && pressed && isEnabled() && testAttribute(Qt::WA_UnderMouse)) {
        // Runs on every mouse move, so restarting an active timer would keep pushing the next
        // repeat back.
        if (!autoRepeatTimer.isActive())
            autoRepeatTimer.start(firstRepeatMs);
        return;
    }
    autoRepeatTimer.stop();
}

// Drops the press without a click: the release that follows finds pressed false and only refreshes
// the state.
void BaseButton::unpressButton()
{
    pressed = false;
    updateState();
}

void BaseButton::onStateChanged(ui::common::State const&) {}

void BaseButton::clickEvent() {}

// Held for 650 ms with the pointer on it, a repeating button emits clicked at 500 and 600 ms, and
// once more on release. Each new press starts with the long delay again, because
// updateClickTimer() passes it to start().
void BaseButton::onAutoRepeatTimeout()
{
    emit clicked(pressModifiers);
    autoRepeatTimer.setInterval(nextRepeatMs);
}

void BaseButton::onClickTimeout()
{
    // Taken and cleared before the handlers run, as they may lead to another delayed click.
    Qt::KeyboardModifiers const modifiers = delayedModifiers;
    delayedModifiers = Qt::NoModifier;
    clickEvent();
    emit clicked(modifiers);
}

void BaseButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed = true;
    pressModifiers = event->modifiers();
    updateState();
}

void BaseButton::mouseReleaseEvent(QMouseEvent* event)
{
    Qt::MouseButton const button = event->button();
    if (button != Qt::LeftButton && button != Qt::RightButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Reached after a double click, or when the press was dropped by hiding, disabling or
    // unpressButton(); none of these may end in a click.
    if (button == Qt::LeftButton && !pressed) {
        updateState();
        return;
    }
    // Cleared before the signals go out, so listeners find the button released and the repeat
    // timer stopped.
    pressed = false;
    pressModifiers = Qt::NoModifier;
    updateState();
    // Releasing outside the button's rectangle cancels the click, for the right button too.
    if (!isGeometricallyUnderMouse())
        return;
    if (button == Qt::RightButton) {
        emit rightClicked();
        return;
    }
    if (skipClickIfDoubleClick) {
        // The event is gone by the time the timer fires, so its modifiers are kept for
        // onClickTimeout().
        delayedModifiers = event->modifiers();
        clickTimer.start();
        return;
    }
    clickEvent();
    emit clicked(event->modifiers());
}

// Qt sends this in place of the second press. Leaving pressed false makes the second release
// silent, so with skipping on the sequence gives doubleClicked alone, and with it off one clicked
// and then doubleClicked. The base handler is not called because it would treat the event as a
// press.
void BaseButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    clickTimer.stop();
    pressed = false;
    delayedModifiers = Qt::NoModifier;
    emit doubleClicked();
}

void BaseButton::mouseMoveEvent(QMouseEvent* event)
{
    // Read first, since a stateChanged listener could release the button during the update.
    bool const wasPressed = pressed;
    updateState();
    // Parents that follow the pointer still see the move.
    if (wasPressed)
        event->ignore();
    else
        QWidget::mouseMoveEvent(event);
}

// Keys click at once: they do not touch the pressed state, the click delay or clickEvent(). Other
// keys go to the base class, which lets the parent have them.
void BaseButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit clicked(event->modifiers());
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void BaseButton::focusInEvent(QFocusEvent* event)
{
    updateState();
    event->accept();
}

void BaseButton::focusOutEvent(QFocusEvent* event)
{
    updateState();
    event->accept();
}

void BaseButton::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    updateState();
}

void BaseButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    updateState();
}

void BaseButton::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateState();
}

void BaseButton::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The release may never arrive at a hidden widget; without this the button could come back
    // looking pressed, or go on repeating.
    pressed = false;
    updateState();
}

void BaseButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // A press does not survive a change of the enabled flag, so disabling and enabling the
        // button under a held mouse button gives no click on release.
        pressed = false;
        updateState();
    }
    QWidget::changeEvent(event);
}

} // namespace ui::controls

#include "moc_base_button.cpp"
