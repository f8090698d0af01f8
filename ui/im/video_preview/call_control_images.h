#pragma once

#include <QString>

namespace ui::im::video_call {

// The call control bar's icons are compiled into its library; a static library's resources are registered only when
// something names them, so the bar calls this first (once is enough).
void registerCallControlImages();

// The resource path of one of the bar's icons (":images/im/video_preview/<name>").
QString callControlImage(char const* name);

} // namespace ui::im::video_call
