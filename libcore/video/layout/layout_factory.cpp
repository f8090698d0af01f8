/*
 * Picks the layout class and grid size for a pip mode and hands the caller sole ownership of a new
 * object on each call.
 */
#include "libcore/video/layout/layout_factory.h"

#include "libcore/video/layout/free_layout.h"
#include "libcore/video/layout/grid_layout.h"

#include <stdexcept>

namespace core::video::layout {

std::unique_ptr<Layout> createLayout(pip::Type mode)
{
    switch (mode) {
    case pip::FreePip:
        return std::make_unique<CustomableLayout>();
    case pip::VerticallySplitted:
        return std::make_unique<GridLayout>(1, 2);
    case pip::HorizontallySplitted:
        return std::make_unique<GridLayout>(2, 1);
    case pip::CrossSplitted:
        return std::make_unique<GridLayout>(2, 2);
    case pip::Global:
        return std::make_unique<GlobalLayout>();
    }
    // Each case returns, so only a value outside them gets here, and no caller receives null.
    throw std::runtime_error("Unsupported pip mode.");
}

} // namespace core::video::layout
