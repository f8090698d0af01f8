#pragma once

#include <memory>

class QScreen;
class QString;

namespace ui::desktop {

// A hint bar for the desktop: one line of white text on a dark rounded box with a soft shadow, centred near the
// bottom of a screen, above the desktop drawing's windows. Every mouse event passes through it to what lies below,
// and showing it takes the focus from no window.
//
// Threads: the UI thread only.
class TooltipBar
{
public:
    TooltipBar();
    ~TooltipBar();
    TooltipBar(TooltipBar const&) = delete;
    TooltipBar& operator=(TooltipBar const&) = delete;

    // A visible bar is placed again: its width follows the text.
    void setText(QString const& text);
    // On the primary screen.
    void show();
    // Binds the bar to the screen, follows its geometry, places and shows it; nothing without a screen.
    void showOnScreen(QScreen* screen);
    void hide();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::desktop
