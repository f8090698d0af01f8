#pragma once

#include <QWidget>

class QColor;
class QMargins;
class QRect;

namespace ui::common {
class ColorTable;
}

namespace ui::containers::scrolling {

// The program's scroll container: one content widget scrolled along one axis by the wheel, by a thin bar laid over
// the content, by animated scrolls that bring a child or a rectangle into view, and by the edges while something
// is dragged over it. Along its axis the area takes whatever room its parent gives; across it, the content's hints.
// The bar is the area's own drawn one, or, in an area made by createWithStyledBar(), the library's QScrollBar.
class ScrollArea : public QWidget
{
    Q_OBJECT

public:
    ScrollArea(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~ScrollArea() override;

    static ScrollArea* createDefault(QWidget* parent);
    // Its bar is two points thick and grows to four under the pointer.
    static ScrollArea* createWithThinSlider(QWidget* parent);
    static ScrollArea* createHorizontalDefault(QWidget* parent);
    // A vertical area whose content fills the view, under the library's QScrollBar-based bar (ui::controls::Scroll):
    // eight points wide over the right edge, shown while there is something to scroll, clicked, paged and dragged
    // as the current style does it. A standard wheel notch of 120 scrolls 12 pixels, and the area keeps every turn
    // from its parent, also at its ends.
    static ScrollArea* createWithStyledBar(QWidget* parent);

    // Deletes the previous content and takes the widget in at the start; null leaves the area empty.
    void setWidget(QWidget* widget);
    QWidget* widget() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // How far the content is scrolled, in pixels along the axis.
    int viewedPos() const;
    // Jumps to the position, kept within the scroll range.
    void moveViewedPos(int position);
    // The content widget's length along the axis; -1 without content.
    int insideWidgetLength() const;
    void updateScrollArea();

    // Scrolls, animated, just far enough that the widget's far edge meets the area's far edge, or back to the start
    // when the widget lies within the first screen. Only for a widget inside the content.
    void autoScrollToWidget(QWidget* widget);
    // Scrolls, animated, to the rectangle's top (left in a horizontal area), given in content coordinates.
    void scrollToRectAtTop(QRect const& rect);
    void setAutoScrollDuration(int milliseconds);

    // Pixels per wheel angle unit; 0 means the normal 1.
    void setScrollingSpeedMultiplier(double multiplier);
    // Content shorter than the area is stretched to fill it.
    void setStretchingWidget(bool stretching);
    // Also hides the bar widget itself while there is nothing to scroll.
    void setScrollBarHiddable(bool hiddable);
    // The gap between the bar and the area's edge.
    void setScrollPadding(int padding);
    void setScrollThickness(int thickness, int hoveredThickness);
    void setScrollBackColor(QColor const& color);
    void setBackgroundHidable(bool hidable);
    void setSliderColors(ui::common::ColorTable const& colors);
    void setSliderRounded(bool rounded);
    // The styled bar's contents margins, which narrow its drawn handle; ignored by the area's own bar.
    void setScrollBarMargins(QMargins const& margins);
    // For an area that shows its position some other way; the bar setters are then ignored.
    void deleteScrollBar();

signals:
    void widgetSizeChanged();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // After a wheel step, moveViewedPos() or an animated scroll step has moved the content.
    virtual void viewedPosChanged(int position);
    // After setWidget() has placed a new content widget.
    virtual void widgetSetted();

private:
    class Impl;
    Impl* d;
};

} // namespace ui::containers::scrolling
