#pragma once

#include <QRectF>
#include <QSizeF>

namespace ui::im {

// The content's size scaled to fit the area keeping its aspect ratio, centred in it; its left, top, right and
// bottom edges rounded to whole pixels each (so two fits of the same area meet without a gap). Empty for an empty
// content or area.
QRectF fittedRect(QSizeF const& content, QSizeF const& area);

} // namespace ui::im
