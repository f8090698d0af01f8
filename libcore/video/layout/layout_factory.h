#pragma once

#include "libcore/video/pip/type.h"

#include <memory>

namespace core::video::layout {

class Layout;

// A new layout for the mode: the free layout for "free_pip", a grid of 1 x 2, 2 x 1 or 2 x 2 cells for the split
// modes, the global layout for "global". Throws std::runtime_error("Unsupported pip mode.") for any other value.
std::unique_ptr<Layout> createLayout(pip::Type mode);

} // namespace core::video::layout
