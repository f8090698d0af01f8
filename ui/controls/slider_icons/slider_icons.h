#pragma once

namespace ui::controls {

// The icons of the sliders and choice controls are compiled into their library; a static library's resources are
// registered only when something names them, so each control that draws one calls this first (once is enough).
void registerSliderIcons();

} // namespace ui::controls
