#pragma once

#include <QScrollBar>

namespace ui::controls {

// The library's thin scroll bar: only the handle is painted, as a fully rounded bar in the theme's icon colour at a
// low opacity that brightens while the pointer is over the bar. Grooves and arrows are not drawn; dragging,
// clicking and stepping are those of QScrollBar under the current style. Contents margins narrow the drawn handle
// without changing where the bar takes clicks.
class Scroll : public QScrollBar
{
    Q_OBJECT

public:
    explicit Scroll(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~Scroll() override;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::controls
