#pragma once

#include <QRectF>

namespace core::video::source::info {

// The crop that shows the whole source frame, in fractions of the frame: what a layer shows until it is cropped,
// and what the capture hubs report before they know a layer's crop.
inline constexpr QRectF wholeFrameCrop{0, 0, 1, 1};

} // namespace core::video::source::info
