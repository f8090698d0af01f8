#pragma once

#include <QWidget>

namespace ui::video::tool_bar {

// The tab at the right edge of the live view that brings the folded tool strip out: a small shaded tab, rounded on
// its left, that reaches a little further out while the pointer is over it. Its arrow button takes the click, and so
// does the rest of the tab: reaching out, the tab slides its button away from under a still pointer.
class ExpandButton : public QWidget
{
    Q_OBJECT

public:
    explicit ExpandButton(QWidget* parent = nullptr);
    ~ExpandButton() override;

    // The part that should stand in sight: wider while hovered.
    QSize preferredButtonSize() const;
    bool isHovered() const;

signals:
    void clicked();
    void hoverStatusChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::video::tool_bar
