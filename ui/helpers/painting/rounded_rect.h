#pragma once

class QPainterPath;
class QRectF;

namespace ui::helpers {

// A closed path (winding fill) round the rectangle with a radius of its own at each corner. Two radii that do not
// fit along one edge together are scaled down in proportion, so that a small rectangle still gets a closed path.
QPainterPath roundedRect(QRectF const& rect, double topLeft, double topRight, double bottomRight, double bottomLeft);

} // namespace ui::helpers
