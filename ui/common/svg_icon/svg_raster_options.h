#pragma once

namespace ui::common {

// The scale at which an icon is first rasterised before it is scaled down to its final size; a larger first
// raster keeps thin lines crisp on small buttons.
struct SVGRasterOptions
{
    double scaleX = 1.0;
    double scaleY = 1.0;

    bool operator==(SVGRasterOptions const& other) const { return scaleX == other.scaleX && scaleY == other.scaleY; }
    bool operator!=(SVGRasterOptions const& other) const { return !(*this == other); }
};

} // namespace ui::common
