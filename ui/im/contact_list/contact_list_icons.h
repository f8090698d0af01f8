#pragma once

namespace ui::im {

// The icons of the contact menu and of the call-link panel are compiled into their library; a static library's
// resources are registered only when something names them, so each widget that draws one calls this first (once is
// enough).
void registerContactListIcons();

} // namespace ui::im
