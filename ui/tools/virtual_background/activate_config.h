#pragma once

#include "core/facade/effects.h"

#include <list>

namespace ui::tools::virtual_background {

// One way of switching a layer's virtual background on: the mode, and for the replace mode whether chroma key
// (rather than portrait matting) cuts the person out.
struct ActivateConfig
{
    ActivateConfig(core::facade::BackgroundMode mode, bool useChromakey) : mode(mode), useChromakey(useChromakey) {}

    core::facade::BackgroundMode mode;
    // Applied only in the replace mode.
    bool useChromakey;
};

// The ways to try, best first.
using ActivateConfigs = std::list<ActivateConfig>;

} // namespace ui::tools::virtual_background
