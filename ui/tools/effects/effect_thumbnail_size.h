#pragma once

#include <QSize>

namespace ui::tools::effects {

// The thumbnail of an effect tile in the grid, which the store and download tiles share: 130 by 80 design points.
QSize effectThumbnailSize();
// The thumbnail of a row of the selected-effects list: 24 by 24 design points.
QSize selectedEffectThumbnailSize();

} // namespace ui::tools::effects
