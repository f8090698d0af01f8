#pragma once

namespace ui::im {

// The chat's call icons (under :images/im/chat/) are compiled into the messages library; a static library's
// resources are registered only when something names them, so the items call this before they draw one.
void registerChatIcons();

} // namespace ui::im
