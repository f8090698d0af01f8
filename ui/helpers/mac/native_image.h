#pragma once

#include <QImage>

class QSize;

namespace ui::common {
class SvgIcon;
struct SVGRasterOptions;
} // namespace ui::common

namespace ui::helpers::mac {

// The icon rasterised for a native header view, at the size in points on the primary screen's pixel ratio: drawn
// at the size times the oversampling, then scaled to the size. The native image on this platform is a QImage
// carrying that pixel ratio, so that it measures the size in points. A null icon or an empty size gives a null
// image.
QImage renderSVGToNSImage(ui::common::SvgIcon* icon, QSize size);
QImage renderSVGToNSImage(ui::common::SvgIcon* icon, QSize size, ui::common::SVGRasterOptions const& options);

} // namespace ui::helpers::mac
