/*
 * Turns the raw members of a package into checked values: the main picture, the placement and
 * single numbers from its JSON, and pixel counts that fit an int. parseProperties has to come
 * first, since the lookups in readPlacement and readNumber need a JSON object. Required data that
 * is missing ends in an exception, while an optional number falls back to the caller's value.
 */
#include "libcore/video/effects/vzv2/objects/package_members.h"

#include "libcore/video/effects/effect_picture.h"
#include "libcore/video/effects/vzv2/reader.h"

#include <QRegExp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace core::video::effects::vzv2::objects {

namespace {

// An effect picture is at most a few times a 4K frame; a header claiming more would have the decoder allocate
// hundreds of MB on the factory thread.
constexpr qint64 maxPicturePixels = qint64(8192) * 8192;
// 16777216 on either side of zero, well inside the range of int, so the conversions below are
// always defined.
constexpr double pixelBound = 1 << 24;

bool finiteNumber(rapidjson::Value const& value)
{
    return value.IsNumber() && std::isfinite(value.GetDouble());
}

// Both elements are checked before either output is written, so a failed call leaves the caller's
// values untouched. Elements after the second are ignored.
bool readPair(rapidjson::Value const& properties, char const* key, double& first, double& second)
{
    auto const member = properties.FindMember(key);
    if (member == properties.MemberEnd() || !member->value.IsArray() || member->value.Size() < 2)
        return false;
    auto const& array = member->value;
    if (!finiteNumber(array[0]) || !finiteNumber(array[1]))
        return false;
    first = array[0].GetDouble();
    second = array[1].GetDouble();
    return true;
}

} // namespace

QByteArray mainImageBytes(Reader const& reader)
{
    QStringList const names = reader.fileNames(QRegExp(QStringLiteral("images/main/.+")));
    if (names.isEmpty())
        throw std::runtime_error("Did not find effect images");
    return reader.readFileData(names.first());
}

QImage decodeImage(QByteArray const& bytes)
{
    return decodePictureWithin(bytes, maxPicturePixels);
}

void parseProperties(QByteArray const& bytes, rapidjson::Document& document)
{
    document.Parse(bytes.constData(), std::size_t(bytes.size()));
    if (document.HasParseError() || !document.IsObject())
        throw std::runtime_error("Effect properties are not a JSON object");
}

Placement readPlacement(rapidjson::Value const& properties)
{
    Placement placement;
    // Only the size has to be positive; a negative position is accepted and puts the picture
    // partly or wholly outside the frame.
    if (!readPair(properties, "position", placement.x, placement.y) ||
        !readPair(properties, "size", placement.w, placement.h) || placement.w <= 0 || placement.h <= 0)
        throw std::runtime_error("Effect properties need a position and a size of two numbers each");
    return placement;
}

double readNumber(rapidjson::Value const& properties, char const* key, double fallback)
{
    auto const member = properties.FindMember(key);
    if (member == properties.MemberEnd() || !finiteNumber(member->value))
        return fallback;
    return member->value.GetDouble();
}

int truncatedPixels(double value)
{
    // Tested before the clamp, because clamping a NaN gives a NaN again and converting that to int
    // is undefined. Otherwise 1e12 becomes 16777216 and -0.7 becomes 0.
    if (!std::isfinite(value))
        return 0;
    return int(std::clamp(value, -pixelBound, pixelBound));
}

int roundedPixels(double value)
{
    if (!std::isfinite(value))
        return 0;
    return int(std::lround(std::clamp(value, -pixelBound, pixelBound)));
}

} // namespace core::video::effects::vzv2::objects
