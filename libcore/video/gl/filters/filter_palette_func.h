#pragma once

#include "libcore/video/gl/painter/filter_fragment_func.h"

namespace core::video {
struct Palette;
}

namespace core::gl {

// Brightness, contrast, per-channel intensity and saturation of the layer's colours.
class FilterPaletteFunc : public FilterFragmentFunc
{
public:
    FilterPaletteFunc();

    void setPalette(video::Palette const& palette);
};

} // namespace core::gl
