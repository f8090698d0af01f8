#pragma once

#include <QWidget>

#include <memory>

namespace ui::controls::tabs {

// The directions the arrow can point; the values are the arrow icon's state ids.
enum class ArrowDirection : int
{
    Down = 0,
    Up = 2,
};

// The small arrow that marks a control as opening a drop-down. It nudges 3 pixels the way it points while hovered
// or pressed and springs back afterwards. It opens nothing itself: a click, or press(), emits showContent(); the
// owner shows its drop-down and calls contentHidden() once it has closed, which returns the arrow to rest.
class ContextButton : public QWidget
{
    Q_OBJECT

public:
    explicit ContextButton(QWidget* parent = nullptr);
    ~ContextButton() override;

    void press();
    bool isPressed() const;
    // Owners larger than the arrow forward their own hover here, so the arrow moves wherever the pointer is over
    // the owner.
    void updatePosition(bool ownerHovered) const;
    void contentHidden();
    void rotateContext(ArrowDirection direction);
    // On by default. Off, the arrow stays put: a field's arrow (a combo box's) that dropped under the pointer
    // looked out of place beside the field's own hover look.
    void setNudgeEnabled(bool enabled);

signals:
    void showContent();

protected:
    // None of these passes the event on: the arrow swallows every press and release it receives.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls::tabs
