#pragma once

namespace ui::im {

// The conversation pane's pictures (the send icon, the empty contact list's icon, the tile under the rows) are
// compiled into their library; a static library's resources are registered only when something names them, so
// each widget that draws one calls this first (once is enough).
void registerChatImages();

} // namespace ui::im
