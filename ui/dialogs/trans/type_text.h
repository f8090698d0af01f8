#pragma once

#include "libcore/video/transition/type.h"

#include <QString>

namespace ui::dialogs::trans {

// The name the user reads for a transition type, in the current language; empty for a value that is no type.
QString typeText(core::video::transition::Type type);

} // namespace ui::dialogs::trans
