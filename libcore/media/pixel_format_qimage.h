#pragma once

#include "libcore/media/pixel_format.h"

#include <QImage>

namespace core::media {

// The formats that a QImage and a frame have in common map to each other; every other one gives Unknown or
// QImage::Format_Invalid. Defined with the format table in pixel_format.cpp.
PixelFormat QImageFormatToPixelFormat(QImage::Format format);
QImage::Format pixelFormatToQImageFormat(PixelFormat format);

} // namespace core::media
