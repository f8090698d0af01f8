#pragma once

#include <memory>

class QPoint;
class QString;

namespace ui {

// Which edge of the tooltip carries its arrow; the window lies on the opposite side of the point it shows.
enum ArrowOrientation
{
    ArrowUp = 0,    // below the point
    ArrowRight = 1, // left of the point
    ArrowDown = 2,  // above the point
    ArrowLeft = 3,  // right of the point
};

// A small dark, translucent balloon of one line of text whose arrow tip touches a point on the screen. Its window
// is made hidden with the object and follows every change at once, shown or not, so that showing it later needs
// no further placement.
class PointingToolTip
{
public:
    PointingToolTip();
    ~PointingToolTip();

    PointingToolTip(PointingToolTip const&) = delete;
    PointingToolTip& operator=(PointingToolTip const&) = delete;

    // The window is resized to the text and placed again.
    void setText(QString const& text);
    QString text() const;
    void setArrorOrientation(ArrowOrientation orientation);
    ArrowOrientation arrowOrientation() const;
    // The point in global screen coordinates that the arrow tip touches; the window keeps its size.
    void setPosition(QPoint const& position);
    QPoint position() const;

    void show();
    void hide();
    bool isVisible() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui
