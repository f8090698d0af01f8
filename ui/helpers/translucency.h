#pragma once

#include <QColor>

class QPainter;
class QRect;
class QWidget;

namespace ui::helpers {

// Whether the desktop blends windows with what lies behind them. On X11 that takes a compositing manager, which
// owns the selection _NET_WM_CM_S<screen> while it runs; without one the X server shows a see-through window's
// transparent pixels as black. Asked of the X server on every call; true on platforms that always compose
// (Wayland) or draw into memory (offscreen).
bool desktopComposites();

// Makes a frameless window see-through when the desktop composites, before the window is created, and returns
// whether it did. The window is made opaque otherwise: a window that gets false draws its whole rectangle itself,
// as an opaque frame (paintOpaqueFrame), instead of a shape on a transparent ground. Windows call it when they are
// made, so each reads the desktop as it is then.
bool makeTranslucent(QWidget* window);

// The edge of an opaque frame: the theme's window stroke mixed into the frame's fill, so that the edge shows against
// the fill and against a ground of the same colour (a dialog on a white window, a black menu on the black header).
QColor frameEdgeColor(QColor const& stroke, QColor const& fill);

// The ground of the lists that drop down from a field (a combo box's list, the autofill list), from the theme's
// dark and light backgrounds and its header's colour: the dark background, where it stands off the header (the day
// theme's blue-grey), else the light one. The night theme's dark background is the header's black, on which a list
// opened over the title bar or the dark window read as a black hole.
QColor dropDownFillColor(QColor const& dark, QColor const& light, QColor const& header);

// Fills the rectangle with the fill and draws an edge one design point wide inside it.
void paintOpaqueFrame(QPainter* painter, QRect const& rect, QColor const& fill, QColor const& edge);

} // namespace ui::helpers
