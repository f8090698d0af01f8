#include "ui/tools/effects/effect_thumbnail_size.h"

#include "ui/common/types/dpi.h"

namespace ui::tools::effects {

// Both are taken at the first call, with the screen the program started on, and kept for its life.
QSize effectThumbnailSize()
{
    static QSize const size(130_dpx, 80_dpy);
    return size;
}

QSize selectedEffectThumbnailSize()
{
    static QSize const size(24_dpx, 24_dpy);
    return size;
}

} // namespace ui::tools::effects
