#pragma once

#include "libcore/media/pixel_format.h"
#include "platform/media/pixel_buffer.h"

#include <cstddef>

namespace core::media {

class PixelBufferFactory;

using PixelBufferRef = platform::media::Ref<platform::media::PixelBuffer>;

// The platform layout that holds frames of an engine format with the engine's own row strides, and the row
// alignment that gives them. Several engine formats share one layout (ARGB32, its premultiplied form, RGB32 and
// BGRX are all 'BGRA'). False for a format no platform layout holds: RawData and the formats this system
// names but never carries in pixels (YVU9, AYUV, V410, V216, Y41P, MJPG, Unknown).
struct PlatformLayout
{
    platform::media::FourCC format = 0;
    std::size_t rowAlignment = 1;
};
bool platformLayoutOf(PixelFormat format, PlatformLayout* layout);

// A buffer in the requested format: the source itself with one more reference when its layout is already that
// format's, otherwise a new one from the factory holding the converted pixels. Throws std::invalid_argument for a
// pair of formats that has no converter, and what the factory throws.
PixelBufferRef convert(PixelBufferFactory& factory, platform::media::PixelBuffer& source, PixelFormat format);

} // namespace core::media
