#pragma once

#include <QWidget>

#include <memory>

namespace ui::common {
class NewItemNotification;
}

namespace ui::tools::effects {

// The new-items badge (a short text in a pill, a count as a rule) as a widget of its own, sized to the badge.
class NewItemsNotification : public QWidget
{
    Q_OBJECT

public:
    explicit NewItemsNotification(QWidget* parent = nullptr);
    ~NewItemsNotification() override;

    void setNotificationText(QString const& text);
    // The badge's font; hides QWidget::setFont.
    void setFont(QFont const& font);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<ui::common::NewItemNotification> const m_notification;
};

} // namespace ui::tools::effects
