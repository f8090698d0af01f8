#pragma once

#include <QFlags>
#include <Qt>

class QPoint;
class QRect;
class QWidget;

// Screens are taken in the order the application lists them, the primary first; each answer is a null rectangle
// when no screen qualifies.
namespace ui::helpers {

// The geometry of the first screen the rectangle overlaps.
QRect screenRectUnderRect(QRect const& rect);
// The geometry of the first screen that holds the point, edges included.
QRect screenRectUnderPoint(QPoint const& point);
// The available geometry (without the desktop's panels) of the first screen whose available area the rectangle
// overlaps.
QRect screenAvailableRectUnderRect(QRect const& rect);
// screenRectUnderRect of the widget's rectangle on the desktop.
QRect screenRectUnderWidget(QWidget* widget);

// Moves a top-level window back inside the available area of its screen, 16 points from its edges, on the axes
// given. A window wider (taller) than the area ends at its right (top) margin; a window already inside, or on no
// screen at all, is not moved.
void boundWindowToScreen(QWidget* window, QFlags<Qt::Orientation> orientations);

} // namespace ui::helpers
