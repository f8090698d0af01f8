#pragma once

#include <QRectF>

#include <cmath>

namespace core::video::source::info {

// The crop that shows the whole source frame, in fractions of the frame: what a layer shows until it is cropped,
// and what the capture hubs report before they know a layer's crop.
inline constexpr QRectF wholeFrameCrop{0, 0, 1, 1};

// A crop a frame can show: finite, not empty, and inside the frame (give or take a rounding). Anything else, which
// a damaged store or settings file can hold, is drawn as the whole frame.
inline bool isCropInsideFrame(QRectF const& rect)
{
    constexpr double slack = 1e-6;
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height()) && rect.width() > 0 && rect.height() > 0 && rect.x() >= -slack &&
           rect.y() >= -slack && rect.x() + rect.width() <= 1 + slack && rect.y() + rect.height() <= 1 + slack;
}

// The crop to draw with: the rectangle when the frame can show it, else the whole frame.
inline QRectF usableCrop(QRectF const& rect)
{
    return isCropInsideFrame(rect) ? rect : wholeFrameCrop;
}

} // namespace core::video::source::info
