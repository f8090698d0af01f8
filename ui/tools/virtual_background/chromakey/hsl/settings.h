#pragma once

#include "core/facade/keying.h"

namespace ui::tools::virtual_background::chromakey::hsl {

// One channel's key filter is the keying facade's: its centre, tolerance and two softnesses, fractions of the
// channel's range.
using Filter = core::facade::HslFilter;

// Everything the HSL keying block shows, in the engine's own values.
struct Settings
{
    bool spillSuppression = false;
    // 0 to 10.
    int shrinkContour = 0;
    Filter hue;
    Filter saturation;
    Filter luminance;
};

} // namespace ui::tools::virtual_background::chromakey::hsl
