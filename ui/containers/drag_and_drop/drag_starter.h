#pragma once

#include <QWidget>

namespace ui::containers::drag_and_drop {

// The grip under which a drag begins: a dotted picture with the open-hand cursor, closed while it is held.
class DragStarter : public QWidget
{
public:
    explicit DragStarter(QWidget* parent = nullptr);
    ~DragStarter() override;

    void setClosedCursor(bool closed);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_icon;
};

} // namespace ui::containers::drag_and_drop
