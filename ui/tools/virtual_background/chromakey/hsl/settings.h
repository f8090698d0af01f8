#pragma once

namespace ui::tools::virtual_background::chromakey::hsl {

// One channel's key range, as the engine keeps it: fractions of the channel's full range (for hue 1.0 is 360
// degrees, for saturation and lightness 1.0 is 100 %). The fully keyed core runs from center - tolerance / 2 to
// center + tolerance / 2; the softnesses are the widths of the fades below and above it. A hue center is read
// modulo 1.
struct Filter
{
    double center = 0.0;
    double tolerance = 0.0;
    double leftSoftness = 0.0;
    double rightSoftness = 0.0;

    bool operator==(Filter const& other) const
    {
        return center == other.center && tolerance == other.tolerance && leftSoftness == other.leftSoftness &&
               rightSoftness == other.rightSoftness;
    }
    bool operator!=(Filter const& other) const { return !(*this == other); }
};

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
