#pragma once

#include <QByteArray>
#include <QImage>

#include <rapidjson/document.h>

namespace core::video::effects::vzv2 {

class Reader;

namespace objects {

// Where an object effect sits as designed, in fractions of the frame.
struct Placement
{
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
};

// The bytes of the first "images/main/.+" member; std::runtime_error("Did not find effect images") without one.
QByteArray mainImageBytes(Reader const& reader);

// The picture the bytes hold, its format found from the content; a null image for bytes that do not decode and for
// pictures too large to be an effect's image.
QImage decodeImage(QByteArray const& bytes);

// "properties.json" as a JSON object; std::runtime_error when it is no object.
void parseProperties(QByteArray const& bytes, rapidjson::Document& document);

// "position" and "size"; std::runtime_error unless both are arrays of at least two finite numbers and the size is
// larger than nothing on both axes.
Placement readPlacement(rapidjson::Value const& properties);

// A number member, or `fallback` when it is missing, not a number or not finite.
double readNumber(rapidjson::Value const& properties, char const* key, double fallback);

// A pixel coordinate from a product of fractions and frame sides, truncated towards zero; values beyond any frame
// are held back so that damaged placements cannot overflow.
int truncatedPixels(double value);
// A pixel size, rounded to the nearest integer with halves away from zero, held back like truncatedPixels.
int roundedPixels(double value);

} // namespace objects
} // namespace core::video::effects::vzv2
