#pragma once

namespace ui::tools::gallery {

// The icons of the gallery's tab bar, album pages, album list and album form are compiled into their library; a
// static library's resources are registered only when something names them, so each widget that draws one calls
// this first (once is enough).
void registerPanelIcons();

} // namespace ui::tools::gallery
