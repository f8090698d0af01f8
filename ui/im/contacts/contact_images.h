#pragma once

namespace ui::im {

// The contact painters' own pictures (under :images/im/contact/), compiled into their library; a static library's
// resources are registered only when something names them, so their users call this first (once is enough).
void registerContactImages();

} // namespace ui::im
