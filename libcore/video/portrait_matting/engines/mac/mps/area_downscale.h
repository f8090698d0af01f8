#pragma once

#include <QImage>
#include <QRect>

namespace core::video::portrait_matting::mac {

// Brings a region of a 32-bit picture (rows of bytesPerLine bytes; the region must lie inside it) down to the
// target's size (a 32-bit image) by area averaging: every target pixel is the mean of the source box it covers,
// the pixels cut by the box's edges weighted by the part of them inside, each channel rounded to the nearest. What
// cv::resize's INTER_AREA makes when it shrinks, and the Vulkan back-end's downscaler on the device; the target's
// rows are shared out over OpenCV's threads (cv::resize's area path runs on one).
void areaDownscale(uchar const* pixels, int bytesPerLine, QRect const& region, QImage& target);

} // namespace core::video::portrait_matting::mac
