#pragma once

class QWidget;

namespace ui::helpers::mac {

// The stacking level of the window a widget is in. The level is kept with the window; a level above the normal 0
// keeps the window above ordinary windows. Nothing happens for a null widget.
void setWindowLevel(QWidget* widget, int level);
// The level last given to the widget's window; 0 for a null widget or a window never given one.
int getWindowLevel(QWidget* widget);
// Activates the widget's window and gives the keyboard focus to the window itself rather than to any of its
// children. Nothing happens for a null widget.
void makeFirstResponder(QWidget* widget);

} // namespace ui::helpers::mac
