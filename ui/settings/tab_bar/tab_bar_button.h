#pragma once

#include "ui/controls/list.h"
#include "ui/settings/tab_bar.h"

#include <memory>

namespace ui::settings {

// One row of the settings selector: the page's icon and name. A selected row fills with the controls' pressed
// colour and shows its icon pressed; a hovered one fills with their hover colour.
class TabBar::Button : public ui::controls::ListItem
{
    Q_OBJECT

public:
    Button(QString const& iconName, QString const& text, ViewId id, QWidget* parent = nullptr);
    ~Button() override;

    ViewId viewId() const;
    QString text() const;
    void setText(QString const& text);
    bool isHovered() const;

    void onSelected(bool selected) override;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings
