#pragma once

#include "ui/common/types/dpi.h"

#include <QSize>

namespace ui::tools::effects::detail {

// The square in which a row of the selected effects shows its effect's picture; the effect tile's
// selectedEffectThumbnailSize() takes its place once the tile is here.
inline QSize selectedThumbnailSize()
{
    return QSize(24_dpx, 24_dpy);
}

} // namespace ui::tools::effects::detail
