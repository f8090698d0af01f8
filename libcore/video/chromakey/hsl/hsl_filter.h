#pragma once

#include <QVector>

namespace core::video::chromakey::hsl {

// One range filter of HSL keying. Hue in turns (1.0 = 360 degrees), saturation and lightness as fractions of the
// full scale. All zero keys nothing.
struct Filter
{
    // Middle of the fully keyed range.
    double center = 0.0;
    // Full width of the fully keyed range.
    double width = 0.0;
    // Ramp below the range, from kept to keyed.
    double lowerFalloff = 0.0;
    // Ramp above the range, from keyed to kept.
    double upperFalloff = 0.0;
};

bool operator==(Filter const& a, Filter const& b);
bool operator!=(Filter const& a, Filter const& b);

// The six hue regions; only the numbers matter to the callers.
enum HueRegionType : int
{
    Red = 0,
    Yellow = 1,
    Green = 2,
    Cyan = 3,
    Blue = 4,
    Magenta = 5,
};

// A region's centre in degrees; 0 for a type outside 0..5.
int getRegionCenter(HueRegionType type);
// The region that holds the hue (degrees, any sign).
HueRegionType getRegionTypeOfHue(int hue);
// Circular distance in degrees between the hue and the region's centre, at most 180.
int regionDistance(HueRegionType type, int hue);

// The channel whose spill the hue filter's key colour leaves on kept pixels: 0 none, 1 red, 2 green, 3 blue.
int getReducingColor(Filter const& hueFilter);

} // namespace core::video::chromakey::hsl
