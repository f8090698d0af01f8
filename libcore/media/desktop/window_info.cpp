/*
 * Asks the platform layer for one window's geometry and copies it into a WindowInfo, returning
 * early with the defaults when the id is not positive or names no window.
 */
#include "libcore/media/desktop/window_info.h"

#include "libcore/media/desktop/screen_capture.h"
#include "platform/screen/window_capture.h"

#include <cstdint>

namespace core::media::desktop {

WindowInfo getWindowInfo(int windowId, WindowInfoOptions options)
{
    WindowInfo info;
    info.windowId = windowId;
    // X11 window ids are 29-bit numbers, so every one is a non-negative int.
    if (windowId <= 0)
        return info;
    platform::screen::WindowGeometry const geometry = platform::screen::windowGeometry(std::uint32_t(windowId));
    if (!geometry.exists)
        return info;
    info.exists = true;
    info.onScreen = geometry.viewable;
    // A window without area keeps the null rectangle, and its intersection with the screens is
    // null as well.
    if (geometry.width > 0 && geometry.height > 0)
        info.bounds = QRect(geometry.x, geometry.y, geometry.width, geometry.height);
    if (options.testFlag(IncludeVisibleBounds))
        info.visibleBounds = info.bounds & video::helpers::fullScreenRect();
    return info;
}

} // namespace core::media::desktop
