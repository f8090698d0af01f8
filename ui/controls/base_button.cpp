#include "ui/controls/base_button.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace ui::controls {

BaseButton::BaseButton(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

BaseButton::~BaseButton() = default;

bool BaseButton::isPressed() const
{
    return m_pressed;
}

bool BaseButton::isHovered() const
{
    return m_hovered;
}

void BaseButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
    update();
}

void BaseButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    event->accept();
    update();
    // A press dragged off the button before its release is no click.
    if (isEnabled() && rect().contains(event->pos()))
        emit clicked(event->modifiers());
}

void BaseButton::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter are left to the dialog the button sits in, which takes them as its own answer.
    if (event->key() == Qt::Key_Space && isEnabled()) {
        event->accept();
        emit clicked(event->modifiers());
        return;
    }
    QWidget::keyPressEvent(event);
}

void BaseButton::enterEvent(QEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void BaseButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

void BaseButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace ui::controls
