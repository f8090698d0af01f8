#pragma once

#include "ui/controls/list.h"

#include <memory>

namespace ui::profile {

// One entry of the profile menu: an icon and a label on a row that darkens under the pointer and darker still
// while it is the selected entry.
class LeftMenuItem : public ui::controls::ListItem
{
    Q_OBJECT

public:
    LeftMenuItem(QString const& iconPath, QString const& text, QWidget* parent);
    ~LeftMenuItem() override;

    void setText(QString const& text);
    QString text() const;
    bool isHovered() const;

    void onSelected(bool selected) override;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace ui::profile
