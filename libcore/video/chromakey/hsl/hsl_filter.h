#pragma once

#include <QMetaType>
#include <QVector>

#include <cstdint>

class QDataStream;
class QImage;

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

// The four doubles in field order, in the stream's double encoding: the settings store keeps filters this way.
QDataStream& operator<<(QDataStream& stream, Filter const& filter);
QDataStream& operator>>(QDataStream& stream, Filter& filter);

// The filter keys something somewhere: its range or one of its ramps has a width.
bool isUsable(Filter const& filter);

// Curve tables of a filter, one byte per entry: 0 keyed, 255 kept. The hue table has one entry per integer degree;
// the saturation and lightness tables stand for i / 255 and run past 255 for the saturation of dark pixels, which
// the integer formula lets reach 382 (entries past the end are read as the last one).
constexpr int hueTableSize = 360;
constexpr int satOrLumTableSize = 270;
// Fills `table` (hueTableSize bytes); a range may wrap round 0 degrees.
void calculateHueFilter(std::uint8_t* table, Filter const& filter);
// Fills `table` (satOrLumTableSize bytes).
void calculateSatOrLumFilter(std::uint8_t* table, Filter const& filter);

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
// A region's extent in degrees (80 for the primaries, 40 between them); 0 for a type outside 0..5.
int getRegionSize(HueRegionType type);
// The six types in order.
QVector<HueRegionType> allRegions();
// The region that holds the hue (degrees, any sign).
HueRegionType getRegionTypeOfHue(int hue);
// Circular distance in degrees between the hue and the region's centre, at most 180.
int regionDistance(HueRegionType type, int hue);

// One hue region as two half-open degree intervals; a type outside 0..5 has empty ones and holds no hue.
class HueRegion
{
public:
    explicit HueRegion(HueRegionType type);

    HueRegionType type() const { return m_type; }
    // The hue (degrees, 0..359) lies in either interval.
    bool isHueInside(int hue) const;
    // Circular distance in degrees between the hue and the region's centre.
    int distance(int hue) const;

private:
    HueRegionType m_type;
    int m_from[2];
    int m_to[2];
};

// The 24-bit colours (alpha cleared) of the picture's pixels that lie in its dominant hue region and within the
// lightness and saturation bounds (inclusive, 0..255 scale), in scan order with duplicates. The dominant region is
// that of the most frequent integer hue, the lowest on ties. An empty picture gives an empty list.
QVector<std::uint32_t> extractByHSLRegionFilter(QImage const& image, int lumMin, int lumMax, int satMin, int satMax);

// The channel whose spill the hue filter's key colour leaves on kept pixels: 0 none, 1 red, 2 green, 3 blue.
int getReducingColor(Filter const& hueFilter);

} // namespace core::video::chromakey::hsl

Q_DECLARE_METATYPE(core::video::chromakey::hsl::Filter)
