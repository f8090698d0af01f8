#pragma once

#include <QPointer>

class QMargins;
class QObject;
class QRect;
class QSize;
class QWidget;

namespace ui::controls {
class FloatingWidget;
}
namespace ui::main {
class MainWindow;
}

namespace ui::main {

// Where a floating tool window goes, given the size of what it shows, the main window's geometry and the available
// geometry of the screen: 102 points below the main window's top, overlapping its left edge by 24 points; to its
// right (overlapping by 24 points) when that leaves the screen on the left, and 8 points left of its left edge when
// that leaves the screen on the right too. The height is not corrected: the window keeps itself on the screen.
QRect calculateGeometryForTool(QSize const& size, QRect const& mainRect, QRect const& screenRect);

// The part of a screen's available area that tool windows keep to: all of it across, and 16 points off its top and
// bottom edges.
QRect toolWindowArea(QRect const& available);

// Where a tool window placed at window goes so that it lies, with its frame (the window manager's, which frameless
// windows do not have), in the tool window area of the screen's available area: window_placement::fitInto.
QRect keptOnScreen(QRect const& window, QMargins const& frame, QSize const& minimum, QRect const& available);

// The height a tool window's panel gets: the height it wants where the window, with the rest of its height (chrome)
// around the panel, fits into the room, the room's share where the room is lower; never below least, what of the
// panel must stay in sight.
int fittedPanelHeight(int wanted, int least, int chrome, int room);

// Moves (and, where the area cannot hold it, shrinks) a shown tool window into the tool window area of its screen,
// its frame included. A window on no screen stays where it is.
void keepToolWindowOnScreen(QWidget* window);

// The rectangle tool windows are placed beside: the main window's geometry, or that of the widget's own window
// where there is no main window (null: a content widget shown on its own).
QRect toolAnchorGeometry(MainWindow* mainWindow, QWidget* widget);

// The available geometry of the screen showing the widget's window; the primary screen's when it is on none.
QRect getScreenGeometry(QWidget* widget);

// A new floating tool window on parent showing content, which keeps itself on the screen (keepToolWindowOnScreen)
// whenever it resizes (that connection has context as its context). The main window (null for none) comes to the
// front when the user brings the tool window up from the background.
controls::FloatingWidget* makeToolWindow(MainWindow* mainWindow, QWidget* parent, QWidget* content,
                                         QObject* context);

// Hides the tool window, if any, and deletes it later; it is forgotten at once, and its signals reach context no
// more.
void dropToolWindow(QPointer<controls::FloatingWidget>& window, QObject* context);

} // namespace ui::main
