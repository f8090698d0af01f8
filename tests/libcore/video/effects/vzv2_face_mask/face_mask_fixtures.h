#pragma once

// "face_modifications" packages written by python3's zipfile: a mask picture with its pivots, deformation lines
// and point modifications, grounds, and the properties' flags, each given as the JSON text it is written as.

#include "tests/libcore/video/effects/package_fixtures.h"
#include "tests/libcore/video/effects/vzv2_face/vzv2_face_fixtures.h"

#include "libcore/video/effects/face/face_object.h"

#include <QByteArray>
#include <QImage>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace face_mask_fixtures {

using Point = core::video::effects::face_modifications::TPoint<double>;
using effects_test::Member;

inline std::string number(double value)
{
    std::ostringstream text;
    text << std::setprecision(17) << value;
    return text.str();
}

inline std::string pivotsJson(std::vector<Point> const& pivots)
{
    std::string json = "[";
    for (std::size_t i = 0; i < pivots.size(); ++i)
        json +=
            (i ? ", " : "") + std::string("{\"x\": ") + number(pivots[i].x) + ", \"y\": " + number(pivots[i].y) + "}";
    return json + "]";
}

// 75 pivots on a 15 x 5 grid that spans the whole picture.
inline std::vector<Point> gridPivots(int count = 75)
{
    std::vector<Point> pivots;
    for (int i = 0; i < count; ++i)
        pivots.push_back({(i % 15) / 14.0, (i / 15) / 4.0});
    return pivots;
}

// The "face_mask_data" object of a still mask picture named "mask.png".
inline std::string maskData(std::string const& pivots, std::string const& extra = "")
{
    return R"({"face_mask_image_path": "mask.png", "face_mask_image_format": "PNG", "mask_data": {"mask_pivots": )" +
           pivots + "}" + extra + "}";
}

// A "face_deformations" object with one line through landmarks first and second and one modification of index.
inline std::string oneLineDeformation(int first, int second, int index, double x = 1, double y = 1,
                                      double newLength = 1, std::string const& lineName = "nose")
{
    return R"({"line_indexes": [{"name": "nose", "line_indexes": [)" + std::to_string(first) + ", " +
           std::to_string(second) + R"(]}], "point_modifications": [{"index": )" + std::to_string(index) +
           R"(, "name_of_line": ")" + lineName + R"(", "modification": {"x": )" + number(x) + ", \"y\": " + number(y) +
           "}, \"new_length\": " + number(newLength) + ", \"rotation\": 0}]}";
}

// A blank ground as written in "backgrounds" or "foregrounds".
inline std::string ground(char const* whenApply, int index, char const* colour)
{
    return std::string(R"({"when_apply": ")") + whenApply + R"(", "apply_index": )" + std::to_string(index) +
           R"(, "type": "blank", "fill_color": ")" + colour + R"("})";
}

// The properties object from its members, each a key and its raw JSON value.
inline std::string properties(std::vector<std::pair<std::string, std::string>> const& members)
{
    std::string json = "{";
    for (std::size_t i = 0; i < members.size(); ++i)
        json += (i ? ", \"" : "\"") + members[i].first + "\": " + members[i].second;
    return json + "}";
}

inline QByteArray pngOf(QImage const& image)
{
    return effects_test::imageBytes(image, "PNG");
}

// A "face_modifications" package: effect.json, properties.json as given and the mask picture as "mask.png" (none
// when empty).
inline std::vector<Member> maskPackage(std::string const& propertiesJson, QByteArray const& maskPicture = {})
{
    std::vector<Member> members{{"effect.json", effects_test::effectJson({}, "\"face_modifications\"")},
                                {"properties.json", QByteArray::fromStdString(propertiesJson)}};
    if (!maskPicture.isEmpty())
        members.push_back({"mask.png", maskPicture});
    return members;
}

} // namespace face_mask_fixtures
