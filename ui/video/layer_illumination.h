#pragma once

#include <QRect>

#include <vector>

class QPainter;

namespace ui::video {

// Tints the layer at `index` of `layers` (stacking order, lowest first) where no later layer covers it. A list of
// one layer is never tinted: there is nothing to tell it apart from.
void drawLayerIllumination(QPainter* painter, QRect const& area, std::vector<QRect> const& layers, unsigned long index);

} // namespace ui::video
