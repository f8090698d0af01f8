#pragma once

#include <QFlags>
#include <QRect>

namespace core::media::desktop {

// The state of one window as the display server describes it now.
struct WindowInfo
{
    int windowId = 0;
    bool exists = false;
    // Shown: mapped and not minimised.
    bool onScreen = false;
    // The window's contents without the frame of its window manager, in global desktop points.
    QRect bounds;
    // bounds clipped to the union of all displays; filled only on request.
    QRect visibleBounds;
};

enum WindowInfoOption
{
    IncludeVisibleBounds = 1,
};
Q_DECLARE_FLAGS(WindowInfoOptions, WindowInfoOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(WindowInfoOptions)

// Any thread; never throws. A window that does not exist (or no display server) gives exists false and the
// defaults.
WindowInfo getWindowInfo(int windowId, WindowInfoOptions options);

} // namespace core::media::desktop
