#pragma once

class QColor;
class QFont;

namespace ui::controls {

// The controls' fixed palette: the same under every theme, and not scaled by the screen's DPI.
QColor windowBackgroundColor();
QFont newItemNotificationFont();

} // namespace ui::controls
