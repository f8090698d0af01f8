#pragma once

#include <QWidget>

namespace ui::controls {

// The window of the floating surfaces: frameless, translucent, shown without taking the activation. A tool window
// floats above the others and takes no grab; otherwise it is a popup window, which grabs mouse and keyboard while
// shown and is closed by a press outside it.
class BasePopup : public QWidget
{
public:
    explicit BasePopup(bool toolWindow);
};

} // namespace ui::controls
