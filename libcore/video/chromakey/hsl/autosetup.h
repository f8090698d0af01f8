#pragma once

#include "libcore/video/chromakey/hsl/hsl_filter.h"

#include <array>

class QImage;

namespace core::video::chromakey::hsl {

// The hue, saturation and lightness filters (in that order) that key out the green or blue screen of a frame. The
// screen's colour is voted from the frame, its colours are a tight cluster round the screen's reference colour in
// the Cb/Cr plane, and their hue/saturation/lightness box is shrunk until no other colour of the frame sits on its
// faces. Pixels of alpha below 128 are left out. A frame without screen colours gives the filters of an all-zero
// box. Pure: reads nothing else, safe on any thread.
std::array<Filter, 3> getAutosetupFilter(QImage const& image);

struct AutosetupResult
{
    std::array<Filter, 3> filters;
    // The frame held screen colours. Without them the filters key only near-black pixels of reddish or no hue,
    // partly: nothing a set-up should apply.
    bool screenFound = false;
};

// The same, saying whether the frame showed a screen at all.
AutosetupResult findAutosetupFilter(QImage const& image);

} // namespace core::video::chromakey::hsl
