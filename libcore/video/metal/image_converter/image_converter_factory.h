#pragma once

#include "libcore/media/pixel_format.h"

namespace core::media {
class IVideoSampleCallback;
}

namespace core::video::render {
class IConverter;
}

namespace core::video::metal {

class RenderContext;

// A new initialised converter of the Vulkan back-end for frames of that format, owned by the caller, delivering
// to the callback; null (logged) for a format without a kernel.
render::IConverter* getImageConverter(RenderContext* context, media::PixelFormat format,
                                      media::IVideoSampleCallback* callback);

} // namespace core::video::metal
