#pragma once

namespace ui::tools::presets {

// Whether a preset shows the live scene or a scene edited as a preview while another one is live; fixed when the
// preset and its header are made.
enum class VideoPresetType
{
    Live,
    Preview
};

// The highlight of a layer row: not selected, selected while its scene is live, selected while it is not.
enum class VideoLayerState
{
    NotSelected = 0,
    SelectedLive = 1,
    SelectedNotLive = 2
};

} // namespace ui::tools::presets
