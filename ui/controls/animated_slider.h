#pragma once

#include <QSlider>

#include <memory>

namespace ui::controls {

// A slider drawn as a thin line with a small round handle. While the pointer is over it a cyan disc grows out of
// the handle; the part of the line before the handle can glow cyan. Presses, drags and keys are the slider's own;
// the wheel goes to the parent, so a slider inside a scrolled panel never catches the panel's scrolling.
class AnimatedSlider : public QSlider
{
    Q_OBJECT

public:
    explicit AnimatedSlider(QWidget* parent = nullptr);
    AnimatedSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~AnimatedSlider() override;

    void setColorizeSubPage(bool colorize);
    bool colorizeSubPage() const;
    // The pen width of the line, in pixels; seen at the next repaint.
    void setGrooveLineThickness(double thickness);

    // A double click sets the default value when this is on.
    void activateSetDefaultValueByDoubleClick(bool activate);
    void setDefaultValue(int value);

    // The value as a fraction of the range, 0 at the minimum and 1 at the maximum; 0 for an empty range.
    void setValueF(double fraction);
    double valueF() const;

public slots:
    void repaintAnimate();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void init();

    struct Fields;
    std::unique_ptr<Fields> d;
};

} // namespace ui::controls
