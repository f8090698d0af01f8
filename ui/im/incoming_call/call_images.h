#pragma once

#include <QString>

namespace ui::im {

// The incoming-call popup's icons are compiled into its library; a static library's resources are registered only
// when something names them, so each widget that draws one calls this first (once is enough).
void registerCallImages();

// The resource path of one of the popup's icons (":images/video_calls/incoming_call/<name>").
QString callImage(char const* name);

} // namespace ui::im
