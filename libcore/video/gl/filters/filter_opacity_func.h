#pragma once

#include "libcore/video/gl/painter/filter_fragment_func.h"

namespace core::gl {

// Multiplies the layer's alpha by its opacity.
class FilterOpacityFunc : public FilterFragmentFunc
{
public:
    FilterOpacityFunc();

    // 0..100.
    void setOpacity(int percent);
};

} // namespace core::gl
