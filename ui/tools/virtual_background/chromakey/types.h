#pragma once

#include "core/facade/keying.h"

namespace ui::tools::virtual_background::chromakey {

// The keying algorithms and the ways of finding the key colour are the keying facade's, which the presenter hands on
// unchanged.
using AlgorithmType = core::facade::KeyAlgorithm;
using SetupMode = core::facade::KeySetupMode;

// The algorithm the settings report while none is chosen: the one a new chroma key starts with.
constexpr AlgorithmType defaultAlgorithmType()
{
    return AlgorithmType::Hsl;
}

} // namespace ui::tools::virtual_background::chromakey
