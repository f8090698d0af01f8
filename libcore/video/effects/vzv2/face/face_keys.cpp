/*
 * Turns the JSON documents and mask picture of a face effect package into typed values, refusing
 * malformed data with exceptions before anything is built from it. Control runs from a package
 * path through parseMember to a JSON document, whose parts are then handed to the extract
 * functions. These look keys up through memberOf, which answers null instead of failing, and the
 * caller decides whether null is an error, a default or an empty result. No state is kept between
 * calls, so the functions can be called in any order once a document is loaded.
 */
#include "libcore/video/effects/vzv2/face/face_keys.h"

#include "libcore/video/effects/effect_picture.h"
#include "libcore/video/effects/vzv2/reader.h"

#include <QBuffer>
#include <QImageReader>

#include <limits>
#include <stdexcept>

namespace core::video::effects::face_modifications {

namespace {

// A mask picture, sprite sheets included, is at most a few times a 4K frame; a header claiming more would have the
// decoder allocate hundreds of MB.
constexpr qint64 maxPicturePixels = qint64(8192) * 8192;

// Both branches of getMaskImage end here, so a plain file gets the same bound of 67,108,864 pixels
// as a package member.
QImage readGuarded(QImageReader& reader)
{
    return readPictureWithin(reader, maxPicturePixels);
}

Json::Value parseMember(QString const& packagePath, QString const& member)
{
    // The package is opened anew on each call and nothing is cached, so callers should keep the
    // returned document rather than ask again.
    vzv2::Reader const reader(packagePath);
    QByteArray const bytes = reader.readFileData(member);
    std::string const text(bytes.constData(), std::size_t(bytes.size()));
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> const parser(builder.newCharReader());
    Json::Value root;
    std::string errors;
    // The parser's default settings also accept a root that is no object, such as [1]. That passes
    // here and shows up later, when memberOf finds no keys in it.
    if (!parser->parse(text.data(), text.data() + text.size(), &root, &errors))
        throw std::runtime_error("JSON parsing error\n" + errors);
    return root;
}

// The test is a jsoncpp type predicate. A missing key arrives as null, which fails each predicate
// used below, so absent and wrongly typed keys share one error.
Json::Value required(Json::Value const& object, char const* key, bool (Json::Value::*test)() const)
{
    Json::Value const value = memberOf(object, key);
    if (!(value.*test)())
        throw std::runtime_error(fieldErrorText(key));
    return value;
}

} // namespace

std::string fieldErrorText(std::string const& key)
{
    // Only the key itself is named, not the object it was looked up in.
    return "Error with extracting field with name \"" + key + "\" is occurred!";
}

Json::Value memberOf(Json::Value const& object, char const* key)
{
    // jsoncpp's get raises its own logic error on arrays, strings and numbers, hence the check
    // first. A member written as null cannot be told from a missing one.
    if (!object.isObject())
        return Json::Value();
    return object.get(key, Json::Value());
}

std::string extractString(Json::Value const& object, char const* key)
{
    return required(object, key, &Json::Value::isString).asString();
}

int extractInt(Json::Value const& object, char const* key)
{
    // isInt goes by value, not spelling: 30.0 passes, while 30.5 and 3000000000 give the field
    // error instead of being truncated.
    return required(object, key, &Json::Value::isInt).asInt();
}

double extractDouble(Json::Value const& object, char const* key)
{
    return required(object, key, &Json::Value::isDouble).asDouble();
}

Json::Value extractArray(Json::Value const& object, char const* key)
{
    return required(object, key, &Json::Value::isArray);
}

bool extractFlag(Json::Value const& object, char const* key)
{
    Json::Value const value = memberOf(object, key);
    // The type is tested first because asBool would convert numbers: a value of 1 yields false
    // here, not true.
    return value.isBool() && value.asBool();
}

std::vector<unsigned> extractPersonalIndexes(Json::Value const& properties)
{
    Json::Value const list = memberOf(properties, "personal_face_in_indexes");
    std::vector<unsigned> indexes;
    if (!list.isArray())
        return indexes;
    for (Json::Value const& element : list) {
        // One bad element discards the whole list: [3, 7, -1] gives an empty result, not {3, 7}.
        // The face mask effect then falls back to the predictor's own mask indexes.
        if (!element.isUInt())
            return {};
        indexes.push_back(element.asUInt());
    }
    return indexes;
}

std::vector<TPoint<double>> extractMaskPivots(Json::Value const& faceMaskData)
{
    // When "mask_data" itself is missing, the inner lookup gives null and the error names
    // "mask_pivots".
    Json::Value const pivots = extractArray(memberOf(faceMaskData, "mask_data"), "mask_pivots");
    std::vector<TPoint<double>> points;
    points.reserve(pivots.size());
    for (Json::Value const& pivot : pivots) {
        Json::Value const x = memberOf(pivot, "x");
        Json::Value const y = memberOf(pivot, "y");
        if (!x.isDouble() || !y.isDouble())
            throw std::runtime_error("Invalid type");
        points.push_back({x.asDouble(), y.asDouble()});
    }
    return points;
}

namespace {

[[noreturn]] void invalidType()
{
    throw std::runtime_error("Invalid type");
}

// Differs from extractDouble only in the error: these values sit inside array elements, so a
// failure is "Invalid type".
double numberOf(Json::Value const& object, char const* key)
{
    Json::Value const value = memberOf(object, key);
    if (!value.isDouble())
        invalidType();
    return value.asDouble();
}

} // namespace

FaceDeformationKeys extractFaceDeformations(Json::Value const& faceDeformations)
{
    FaceDeformationKeys keys;
    Json::Value const lines = extractArray(faceDeformations, "line_indexes");
    Json::Value const modifications = extractArray(faceDeformations, "point_modifications");
    for (Json::Value const& line : lines) {
        Json::Value const name = memberOf(line, "name");
        Json::Value const pair = memberOf(line, "line_indexes");
        // The order matters: size and indexing are reached only once the value is known to be an
        // array. A pair [36, 45] becomes first 36 and second 45.
        if (!name.isString() || !pair.isArray() || pair.size() != 2 || !pair[0].isInt() || !pair[1].isInt())
            invalidType();
        // Repeated names are all kept, in file order; when the face mask effect maps names to
        // lines, the last one wins.
        keys.lines.push_back({name.asString(), pair[0].asInt(), pair[1].asInt()});
    }
    for (Json::Value const& modification : modifications) {
        Json::Value const index = memberOf(modification, "index");
        Json::Value const lineName = memberOf(modification, "name_of_line");
        if (!index.isInt() || !lineName.isString())
            invalidType();
        PointModificationKeys entry;
        entry.index = index.asInt();
        entry.lineName = lineName.asString();
        Json::Value const offset = memberOf(modification, "modification");
        entry.x = numberOf(offset, "x");
        entry.y = numberOf(offset, "y");
        // The length is a sibling of the "modification" object, not a member of it like x and y.
        entry.newLength = numberOf(modification, "new_length");
        // Absent is 0 and a boolean converts; anything jsoncpp cannot turn into a number is refused here rather
        // than by jsoncpp's own logic error.
        Json::Value const rotation = memberOf(modification, "rotation");
        if (!rotation.isNull() && !rotation.isDouble() && !rotation.isBool())
            invalidType();
        entry.rotation = rotation.asDouble();
        keys.modifications.push_back(entry);
    }
    return keys;
}

Json::Value getEffectDocument(QString const& packagePath)
{
    return parseMember(packagePath, QStringLiteral("effect.json"));
}

Json::Value getEffectPropertiesDocument(QString const& packagePath)
{
    return parseMember(packagePath, QStringLiteral("properties.json"));
}

QImage getMaskImage(Json::Value const& faceMaskData, QString const& packagePath)
{
    QString const name = QString::fromStdString(extractString(faceMaskData, "face_mask_image_path"));
    QByteArray const format = QByteArray::fromStdString(extractString(faceMaskData, "face_mask_image_format"));
    if (packagePath.isEmpty()) {
        QImageReader reader(name, format);
        return readGuarded(reader);
    }
    vzv2::Reader const package(packagePath);
    QBuffer buffer;
    // The data must be set before the buffer is opened, as QBuffer ignores setData while open. The
    // reader only borrows the buffer, which is declared first and so outlives it.
    buffer.setData(package.readFileData(name));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return readGuarded(reader);
}

std::unique_ptr<AtlasAnimationDelegateAbstract>
extractAtlasAnimationDelegate(Json::Value const& faceMaskData, DiscreteAtlasAnimationDelegate::Clock clock)
{
    Json::Value const animation = memberOf(faceMaskData, "animation");
    if (animation.isNull())
        return std::make_unique<AtlasFakeAnimationDelegate>();
    // Once "animation" is present, its "type" must be a string: an animation that is no object
    // raises the field error rather than giving a still picture.
    if (extractString(animation, "type") == "discrete")
        return extractDiscreteAnimationDelegate(animation, std::move(clock));
    return std::make_unique<AtlasFakeAnimationDelegate>();
}

std::unique_ptr<DiscreteAtlasAnimationDelegate>
extractDiscreteAnimationDelegate(Json::Value const& animation, DiscreteAtlasAnimationDelegate::Clock clock)
{
    double const frameWidth = extractDouble(animation, "frame_width");
    double const frameHeight = extractDouble(animation, "frame_height");
    int const framesPerSecond = extractInt(animation, "frame_per_second");
    int const frameCount = extractInt(animation, "frame_count");
    // Negative counts must not turn into huge unsigned ones.
    if (framesPerSecond < 1 || frameCount < 1)
        throw std::runtime_error("Invalid atlas animation");
    // Both counts are at least 1 here, so the casts keep their values; -1 would have become
    // 4294967295. Only this lower bound is tested in this function.
    return std::make_unique<DiscreteAtlasAnimationDelegate>(frameWidth, frameHeight, unsigned(framesPerSecond),
                                                            unsigned(frameCount), std::move(clock));
}

} // namespace core::video::effects::face_modifications
