#pragma once

namespace ui::settings {

// The views of the settings page. The numbers are the ones stored and passed around by the menus, so the gaps
// (views that are not part of this program) stay gaps.
enum class ViewId : int
{
    none = -1,
    general = 0,
    account = 1,
    snapshots = 3,
    recordings = 4,
    video = 5,
    audio = 6,
    network = 7,
    rtmpStreaming = 8,
    ipCamera = 9,
    hotkeys = 10,
    mobileDevice = 15,
};

} // namespace ui::settings
