#pragma once

#include <QWidget>

class QColor;

namespace ui::common {
class ColorTable;
}

namespace ui::containers::scrolling {

// The thin bar laid over the edge of a scroll area's content: a rounded handle without arrows whose colour follows
// the pointer and whose thickness may grow while the pointer is over it. It has no timer of its own and never
// fades: the owner hides the handle when there is nothing to scroll.
class ScrollBar : public QWidget
{
    Q_OBJECT

public:
    ScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~ScrollBar() override;

    Qt::Orientation orientation() const;

    // The handle's length as a share (0 to 1) of the bar's length.
    void setSliderLength(double length);
    double sliderLength() const;
    // The handle's position as a share (0 to 1) of its free travel; the owner's way to follow the content, so it
    // emits nothing.
    void setSliderPos(double position);
    double sliderPos() const;
    // The same, as the user's move: emits sliderMoved() when the position changed.
    void moveSliderTo(double position);

    void hideSlider();
    void showSlider();
    bool isSliderHidden() const;

    void setSliderColors(ui::common::ColorTable const& colors);
    void setBackColor(QColor const& color);
    // A bar with a hidable background never paints its track strip.
    void setBackgroundHidable(bool hidable);

    void setThickness(int thickness);
    int thickness() const;
    void setHoveredThickness(int thickness);
    int hoveredThickness() const;
    void setRounded(bool rounded);
    // Between the thickness and the hovered one as far as the hover has gone.
    int currentThickness() const;

signals:
    void sliderMoved();
    // Any press on the bar and any drag of the handle, whether or not it moved.
    void scrolledByUser();
    void currentThicknessChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::containers::scrolling
