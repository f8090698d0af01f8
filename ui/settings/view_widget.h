#pragma once

#include <QWidget>

namespace ui::settings {

// The base of every settings view. A view asks its host to scroll a part of it into sight, or to leave it; the
// hosting tab_bar::View relays both.
class ViewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ViewWidget(QWidget* parent = nullptr);
    ~ViewWidget() override;

    // Emits needShowWidgetToUser with the widget.
    void showWidgetToUser(QWidget* widget);

signals:
    void needShowWidgetToUser(QWidget* widget);
    void backRequested();
};

} // namespace ui::settings
