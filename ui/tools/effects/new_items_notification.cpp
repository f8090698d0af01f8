/*
 * Wraps a badge object that is not a widget so that layouts can place it. The setters only forward
 * to the badge, whose signals come back to repaint the widget or have its size read again.
 */
#include "ui/tools/effects/new_items_notification.h"

#include "ui/common/new_item_notification/new_item_notification.h"

#include <QPainter>

namespace ui::tools::effects {

NewItemsNotification::NewItemsNotification(QWidget* parent)
    : QWidget(parent), m_notification(std::make_unique<ui::common::NewItemNotification>())
{
    // As large as the badge, never stretched by a layout.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_notification.get(), &ui::common::NewItemNotification::repaintNeeded, this, qOverload<>(&QWidget::update));
    // Both size hints return the badge's current size, so a layout must be told to ask for them
    // again.
    connect(m_notification.get(), &ui::common::NewItemNotification::sizeChanged, this, &QWidget::updateGeometry);
}

// Defined here because the unique_ptr needs the badge's complete type to delete it.
NewItemsNotification::~NewItemsNotification() = default;

void NewItemsNotification::setNotificationText(QString const& text)
{
    m_notification->setNotificationText(text);
}

void NewItemsNotification::setFont(QFont const& font)
{
    m_notification->setNotificationFont(font);
}

QSize NewItemsNotification::sizeHint() const
{
    return m_notification->size();
}

QSize NewItemsNotification::minimumSizeHint() const
{
    return m_notification->size();
}

void NewItemsNotification::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_notification->draw(&painter, rect());
}

} // namespace ui::tools::effects

#include "moc_new_items_notification.cpp"
