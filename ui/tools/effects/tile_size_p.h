#pragma once

#include "ui/common/types/dpi.h"

#include <QSize>

namespace ui::tools::effects::detail {

// The size of an effect tile in the grid, which the store and download tiles share.
inline QSize tileSize()
{
    return QSize(130_dpx, 80_dpy);
}

} // namespace ui::tools::effects::detail
