#pragma once

#include "libcore/video/chromakey/hsl/hsl_filter.h"
#include "libcore/video/chromakey/i_algorithm_settings.h"

namespace core::video::chromakey::hsl {

// What the keying engines read of the HSL keying settings.
class ISettings : public IAlgorithmSettings
{
public:
    virtual Filter hueFilter() const = 0;
    virtual Filter saturationFilter() const = 0;
    virtual Filter luminanceFilter() const = 0;
    // Pixels by which the opaque part of the keyed picture shrinks along its border.
    virtual int shrinkCountours() const = 0;
    virtual bool spillReductionEnabled() const = 0;
};

} // namespace core::video::chromakey::hsl
