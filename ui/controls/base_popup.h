#pragma once

#include <QWidget>

namespace ui::controls {

// The window of the floating surfaces: frameless, translucent where the desktop composites (opaque otherwise, and
// then drawn whole by the subclass), shown without taking the activation. A tool window
// floats above the others and takes no grab; otherwise it is a popup window, which grabs mouse and keyboard while
// shown and is closed by a press outside it.
class BasePopup : public QWidget
{
public:
    explicit BasePopup(bool toolWindow);

    // Whether the window is see-through, decided when it was made.
    bool isTranslucent() const;

private:
    bool translucent;
};

} // namespace ui::controls
