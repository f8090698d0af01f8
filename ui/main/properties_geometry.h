#pragma once

class QRect;
class QSize;
class QWidget;

namespace ui::main {

// Where a floating tool window goes, given the size of what it shows, the main window's geometry and the available
// geometry of the screen: 102 points below the main window's top, overlapping its left edge by 24 points; to its
// right (overlapping by 24 points) when that leaves the screen on the left, and 8 points left of its left edge when
// that leaves the screen on the right too. The height is not corrected: the window keeps itself on the screen.
QRect calculateGeometryForTool(QSize const& size, QRect const& mainRect, QRect const& screenRect);

// The rectangle tool windows are placed beside: the main window's geometry, or that of the widget's own window
// where there is no main window (a content widget shown on its own).
QRect toolAnchorGeometry(QWidget* widget);

// The available geometry of the screen showing the widget's window; the primary screen's when it is on none.
QRect getScreenGeometry(QWidget* widget);

} // namespace ui::main
