/*
 * Checks how a face effect's JSON documents, mask picture and animation settings are read, and
 * what is reported when they are wrong. The key tests turn JSON text into a Json::Value with
 * parsed(), pass it to an extract function and compare the values returned, or the exact message
 * that errorOf() catches. Two kinds of message recur: one that names a key, built by fieldError(),
 * and a general one such as "Invalid type" for a bad element inside a list. The tests that need
 * real packages write them through Packages and read them back by path. Each test builds its own
 * data, so they do not depend on their order.
 */
#include "tests/libcore/video/effects/vzv2_face/vzv2_face_fixtures.h"

#include "libcore/video/effects/vzv2/face/face_keys.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace fm = core::video::effects::face_modifications;
using namespace vzv2_face_fixtures;

namespace face_keys_test {

// A syntax error is recorded as a test failure, but the function still returns whatever root
// holds. It has to be EXPECT_TRUE: the ASSERT macros do a bare return, which does not compile in a
// function that returns a value.
Json::Value parsed(std::string const& text)
{
    Json::Value root;
    Json::CharReaderBuilder builder;
    // newCharReader() hands over ownership of a raw pointer, so the unique_ptr is what frees the
    // reader.
    std::unique_ptr<Json::CharReader> const reader(builder.newCharReader());
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors)) << errors;
    return root;
}

// The message of what the call throws as std::runtime_error; "" when it throws nothing.
template <typename Call> std::string errorOf(Call&& call)
{
    // Only std::runtime_error is turned into text. jsoncpp's own exceptions derive from
    // std::exception by another branch, so one of those passes through here and fails the test
    // instead of being taken for an expected message.
    try {
        call();
    } catch (std::runtime_error const& error) {
        return error.what();
    }
    return {};
}

// The tests compare this text as a whole, so a change of wording in the extract functions, even of
// punctuation, has to be made here too.
std::string fieldError(std::string const& key)
{
    return "Error with extracting field with name \"" + key + "\" is occurred!";
}

TEST(Vzv2FaceDocuments, ReadFromThePackageWithCommentsAllowed)
{
    Packages packages;
    // paths follows the order of this list: paths[0] has valid documents, with a comment after one
    // and before the other, paths[1] has both cut short, and paths[2] has neither document, only a
    // picture.
    auto const paths = packages.make({
        {{"effect.json", R"({"name": "Tiger", "type": "face_modifications"} // made by hand)"},
         {"properties.json", "/* keys */ {\"need_extra_rect\": true}"}},
        {{"effect.json", "{\"name\": "}, {"properties.json", "[1, 2"}},
        {{"images/main/a.png", png(4, 4, Qt::red)}},
    });
    EXPECT_EQ(fm::getEffectDocument(paths[0])["name"].asString(), "Tiger");
    EXPECT_TRUE(fm::getEffectPropertiesDocument(paths[0])["need_extra_rect"].asBool());

    // Both calls run while the list is being built, so the loop only sees their finished messages.
    // An empty message, meaning nothing was thrown, fails the prefix check below.
    for (auto const& message : {errorOf([&] { fm::getEffectDocument(paths[1]); }),
                                errorOf([&] { fm::getEffectPropertiesDocument(paths[1]); })}) {
        // rfind with position 0 can only match at the very start, which makes this a "starts with"
        // test. The parser's own wording follows the prefix and is not pinned down; the next check
        // only asks that there is some.
        EXPECT_EQ(message.rfind("JSON parsing error\n", 0), 0u) << message;
        EXPECT_GT(message.size(), std::string("JSON parsing error\n").size()) << "without the parser's messages";
    }
    // A missing member is the package reader's error.
    EXPECT_THROW(fm::getEffectDocument(paths[2]), std::runtime_error);
    EXPECT_THROW(fm::getEffectPropertiesDocument(paths[2]), std::runtime_error);
}

TEST(Vzv2FaceKeys, RequiredKeysNameWhatIsMissingOrMistyped)
{
    // "integral" is written 4.0 to show that a real without a fraction counts as an integer, while
    // 2.5 does not. In the other direction the integer 3 is accepted as a double.
    Json::Value const object = parsed(R"({"text": "a", "whole": 3, "real": 2.5, "list": [1], "integral": 4.0})");
    EXPECT_EQ(fm::extractString(object, "text"), "a");
    EXPECT_EQ(fm::extractInt(object, "whole"), 3);
    EXPECT_EQ(fm::extractInt(object, "integral"), 4);
    EXPECT_EQ(fm::extractDouble(object, "real"), 2.5);
    EXPECT_EQ(fm::extractDouble(object, "whole"), 3.0);
    EXPECT_EQ(fm::extractArray(object, "list").size(), 1u);

    // A key of the wrong type and a key that is absent give the same message, so a caller cannot
    // tell the two apart by it.
    EXPECT_EQ(errorOf([&] { fm::extractString(object, "whole"); }), fieldError("whole"));
    EXPECT_EQ(errorOf([&] { fm::extractString(object, "absent"); }), fieldError("absent"));
    EXPECT_EQ(errorOf([&] { fm::extractInt(object, "real"); }), fieldError("real"));
    EXPECT_EQ(errorOf([&] { fm::extractDouble(object, "text"); }), fieldError("text"));
    EXPECT_EQ(errorOf([&] { fm::extractArray(object, "text"); }), fieldError("text"));
    // A value that is no object has no keys (jsoncpp's own lookup would throw its logic error on it).
    for (auto const& notObject : {Json::Value("text"), parsed("[1, 2]"), Json::Value(3), Json::Value()})
        EXPECT_EQ(errorOf([&] { fm::extractString(notObject, "text"); }), fieldError("text"));
}

// Unlike the required keys, these do not throw on a wrong type: the flag becomes false and the
// list empty. An exception would escape the loop and fail the test.
TEST(Vzv2FaceKeys, OptionalKeysFallBackToTheirDefaults)
{
    struct Case
    {
        char const* json;
        bool extra;
        std::vector<unsigned> indexes;
    };
    // The flag must be a real boolean, so "yes" and 1 both read as false. The index list is taken
    // whole or not at all: [0, -1, 2] gives an empty list, not {0, 2}.
    Case const cases[] = {
        {R"({"need_extra_rect": true, "personal_face_in_indexes": [0, 1, 74]})", true, {0, 1, 74}},
        {R"({})", false, {}},
        {R"({"need_extra_rect": "yes", "personal_face_in_indexes": "0 1 2"})", false, {}},
        {R"({"need_extra_rect": 1, "personal_face_in_indexes": [0, -1, 2]})", false, {}},
        {R"({"personal_face_in_indexes": [0, 1.5, 2]})", false, {}},
        {R"({"personal_face_in_indexes": [0, "1", 2]})", false, {}},
        {R"([true])", false, {}},
    };
    for (auto const& c : cases) {
        // Adds the JSON text to failures raised in this round, as the checks themselves do not say
        // which case they belong to.
        SCOPED_TRACE(c.json);
        Json::Value const properties = parsed(c.json);
        EXPECT_EQ(fm::extractFlag(properties, "need_extra_rect"), c.extra);
        EXPECT_EQ(fm::extractPersonalIndexes(properties), c.indexes);
    }
}

TEST(Vzv2FaceKeys, MaskPivotsAreNumberPairs)
{
    // y is written as the integer 1 on purpose: a coordinate may be any JSON number and is read as
    // a double.
    auto const pivots = fm::extractMaskPivots(parsed(R"({"mask_data": {"mask_pivots": [{"x": 0.25, "y": 1}]}})"));
    // ASSERT rather than EXPECT, because indexing an empty vector below would be undefined
    // behaviour.
    ASSERT_EQ(pivots.size(), 1u);
    EXPECT_EQ(pivots[0].x, 0.25);
    EXPECT_EQ(pivots[0].y, 1.0);
    struct Case
    {
        char const* json;
        std::string message;
    };
    // Trouble on the way to the list names "mask_pivots", even when it is "mask_data" that is
    // absent or is a 3. Once the list is found, a bad element gives "Invalid type" without saying
    // which one.
    Case const cases[] = {
        {R"({})", fieldError("mask_pivots")},
        {R"({"mask_data": 3})", fieldError("mask_pivots")},
        {R"({"mask_data": {"mask_pivots": {"x": 0, "y": 0}}})", fieldError("mask_pivots")},
        {R"({"mask_data": {"mask_pivots": [{"x": 0}]}})", "Invalid type"},
        {R"({"mask_data": {"mask_pivots": [{"x": "0", "y": 0}]}})", "Invalid type"},
        {R"({"mask_data": {"mask_pivots": [[0, 0]]}})", "Invalid type"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(errorOf([&] { fm::extractMaskPivots(parsed(c.json)); }), c.message) << c.json;
}

TEST(Vzv2FaceKeys, DeformationsAreNamedLinesAndModifications)
{
    // "line_indexes" is used at two levels: the outer one is the list of named lines, the inner
    // one the pair of point indexes of a single line. The second modification leaves out
    // "rotation" so that its default of 0 can be checked below.
    auto const keys = fm::extractFaceDeformations(parsed(R"({
        "line_indexes": [{"name": "nose", "line_indexes": [27, 33]}, {"name": "jaw", "line_indexes": [0, 16]}],
        "point_modifications": [
            {"index": 30, "name_of_line": "nose", "modification": {"x": 1.5, "y": 1}, "new_length": 0.8,
             "rotation": 12},
            {"index": 8, "name_of_line": "jaw", "modification": {"x": 1, "y": 2}, "new_length": 1}]})"));
    ASSERT_EQ(keys.lines.size(), 2u);
    EXPECT_EQ(keys.lines[0].name, "nose");
    EXPECT_EQ(keys.lines[0].first, 27);
    EXPECT_EQ(keys.lines[0].second, 33);
    EXPECT_EQ(keys.lines[1].second, 16);
    ASSERT_EQ(keys.modifications.size(), 2u);
    EXPECT_EQ(keys.modifications[0].index, 30);
    EXPECT_EQ(keys.modifications[0].lineName, "nose");
    EXPECT_EQ(keys.modifications[0].x, 1.5);
    EXPECT_EQ(keys.modifications[0].y, 1.0);
    EXPECT_EQ(keys.modifications[0].newLength, 0.8);
    EXPECT_EQ(keys.modifications[0].rotation, 12.0);
    EXPECT_EQ(keys.modifications[1].rotation, 0.0);

    std::string const line = R"({"name": "nose", "line_indexes": [27, 33]})";
    // The closing brace is left off so that a case can append a "rotation" key and close the
    // object itself. Used as it stands, it would make the document invalid JSON.
    std::string const modification =
        R"({"index": 30, "name_of_line": "nose", "modification": {"x": 1, "y": 1}, "new_length": 1)";
    // Puts the given elements inside the two lists; an empty string gives an empty list. Each case
    // pairs one bad element with an empty list or a valid line, so the error can only come from
    // that element.
    auto document = [](std::string const& lines, std::string const& modifications) {
        return "{\"line_indexes\": [" + lines + "], \"point_modifications\": [" + modifications + "]}";
    };
    struct Case
    {
        std::string json;
        std::string message;
    };
    // "[]" has neither key and the error names "line_indexes", so the lines are read before the
    // modifications. A line needs exactly two integers: one, three or a 33.5 are refused. The last
    // case expects no error, as a "rotation" of true is accepted where a string or a list is not;
    // the value it yields is not checked.
    Case const cases[] = {
        {R"({"point_modifications": []})", fieldError("line_indexes")},
        {R"({"line_indexes": [], "point_modifications": {}})", fieldError("point_modifications")},
        {"[]", fieldError("line_indexes")},
        {document(R"({"line_indexes": [27, 33]})", ""), "Invalid type"},
        {document(R"({"name": 1, "line_indexes": [27, 33]})", ""), "Invalid type"},
        {document(R"({"name": "nose", "line_indexes": [27]})", ""), "Invalid type"},
        {document(R"({"name": "nose", "line_indexes": [27, 33, 35]})", ""), "Invalid type"},
        {document(R"({"name": "nose", "line_indexes": [27, 33.5]})", ""), "Invalid type"},
        {document(R"({"name": "nose", "line_indexes": "27 33"})", ""), "Invalid type"},
        {document(R"("nose")", ""), "Invalid type"},
        {document(line, modification + ", \"rotation\": \"a lot\"}"), "Invalid type"},
        {document(line, modification + ", \"rotation\": [1]}"), "Invalid type"},
        {document(line,
                  R"({"index": "30", "name_of_line": "nose", "modification": {"x": 1, "y": 1}, "new_length": 1})"),
         "Invalid type"},
        {document(line, R"({"index": 30, "modification": {"x": 1, "y": 1}, "new_length": 1})"), "Invalid type"},
        {document(line, R"({"index": 30, "name_of_line": "nose", "modification": {"x": 1}, "new_length": 1})"),
         "Invalid type"},
        {document(line, R"({"index": 30, "name_of_line": "nose", "modification": [1, 1], "new_length": 1})"),
         "Invalid type"},
        {document(line, R"({"index": 30, "name_of_line": "nose", "modification": {"x": 1, "y": 1}})"), "Invalid type"},
        {document(line, modification + ", \"rotation\": true}"), ""},
    };
    for (auto const& c : cases)
        EXPECT_EQ(errorOf([&] { fm::extractFaceDeformations(parsed(c.json)); }), c.message) << c.json;
}

TEST(Vzv2FaceMaskImage, FromThePackageOrAFile)
{
    Packages packages;
    QByteArray const picture = png(12, 6, Qt::green);
    // The huge picture claims 60000 x 60000 pixels, which at four bytes each would take 14.4
    // billion bytes, though the member itself is tiny.
    auto const path = packages.makeOne({{"masks/tiger.png", picture},
                                        {"masks/broken.png", "not a picture"},
                                        {"masks/huge.png", claimingPng(60000, 60000)}});
    // This picture lies beside the package, not in it. Its size differs from the packaged one, 7 x
    // 3 against 12 x 6, so the size alone shows which of the two was read.
    QString const file = QString::fromStdString((packages.folder() / "loose.png").string());
    ASSERT_TRUE(effects_test::filledImage(7, 3, Qt::blue).save(file));

    QImage const packaged = fm::getMaskImage(
        parsed(R"({"face_mask_image_path": "masks/tiger.png", "face_mask_image_format": "PNG"})"), path);
    EXPECT_EQ(packaged.size(), QSize(12, 6));
    EXPECT_EQ(packaged.pixelColor(3, 3), QColor(Qt::green));

    Json::Value loose;
    // Assigned as a value rather than spliced into JSON text, so no character of the path needs
    // escaping.
    loose["face_mask_image_path"] = file.toStdString();
    loose["face_mask_image_format"] = "PNG";
    // With an empty package path the picture can only come from the file system.
    EXPECT_EQ(fm::getMaskImage(loose, QString()).size(), QSize(7, 3));

    // Bytes that do not decode give a null picture, not an error.
    EXPECT_TRUE(fm::getMaskImage(
                    parsed(R"({"face_mask_image_path": "masks/broken.png", "face_mask_image_format": "PNG"})"), path)
                    .isNull());
    EXPECT_TRUE(
        fm::getMaskImage(parsed(R"({"face_mask_image_path": "masks/huge.png", "face_mask_image_format": "PNG"})"), path)
            .isNull());
    // A member that is absent throws, whereas one that is present but cannot be decoded gives a
    // null picture. Only the exception's type is checked here.
    EXPECT_THROW(fm::getMaskImage(
                     parsed(R"({"face_mask_image_path": "masks/none.png", "face_mask_image_format": "PNG"})"), path),
                 std::runtime_error);
    EXPECT_EQ(errorOf([&] { fm::getMaskImage(parsed(R"({"face_mask_image_format": "PNG"})"), path); }),
              fieldError("face_mask_image_path"));
    // The picture exists and could be read, yet a format that is not a string is still an error.
    EXPECT_EQ(errorOf([&] {
                  fm::getMaskImage(
                      parsed(R"({"face_mask_image_path": "masks/tiger.png", "face_mask_image_format": 1})"), path);
              }),
              fieldError("face_mask_image_format"));
}

TEST(Vzv2FaceAnimationKeys, StillOrDiscreteByType)
{
    struct Case
    {
        char const* json;
        // Looked at only when message is empty; the cases that expect an error leave it false.
        bool discrete;
        std::string message; // empty: built
    };
    // An absent or null "animation" gives the still delegate, and so does a type other than
    // "discrete", such as "loop". An "animation" that is present without a string "type" is an
    // error, so {} is not treated like null.
    Case const cases[] = {
        {R"({})", false, ""},
        {R"({"animation": null})", false, ""},
        {R"({"animation": {"type": "loop"}})", false, ""},
        {R"({"animation": {"type": "discrete", "frame_width": 0.5, "frame_height": 1, "frame_per_second": 10,
             "frame_count": 2}})",
         true, ""},
        {R"({"animation": {}})", false, fieldError("type")},
        {R"({"animation": {"type": 1}})", false, fieldError("type")},
        {R"({"animation": "discrete"})", false, fieldError("type")},
        // The keys are read in order, so the first one missing is named.
        {R"({"animation": {"type": "discrete"}})", false, fieldError("frame_width")},
        {R"({"animation": {"type": "discrete", "frame_width": 0.5, "frame_height": "1"}})", false,
         fieldError("frame_height")},
        {R"({"animation": {"type": "discrete", "frame_width": 0.5, "frame_height": 1, "frame_per_second": 2.5,
             "frame_count": 2}})",
         false, fieldError("frame_per_second")},
        {R"({"animation": {"type": "discrete", "frame_width": 0.5, "frame_height": 1, "frame_per_second": 10}})", false,
         fieldError("frame_count")},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.json);
        Json::Value const data = parsed(c.json);
        if (!c.message.empty()) {
            EXPECT_EQ(errorOf([&] { fm::extractAtlasAnimationDelegate(data); }), c.message);
            continue;
        }
        // The second argument is optional, as the error branch above shows by leaving it out. Here
        // it is a callable that returns a constant 0.
        auto const delegate = fm::extractAtlasAnimationDelegate(data, [] { return std::uint64_t(0); });
        ASSERT_TRUE(delegate);
        // dynamic_cast on a pointer gives null when the type does not match, so the two checks
        // together require one delegate type and rule out the other.
        EXPECT_EQ(dynamic_cast<fm::DiscreteAtlasAnimationDelegate*>(delegate.get()) != nullptr, c.discrete);
        EXPECT_EQ(dynamic_cast<fm::AtlasFakeAnimationDelegate*>(delegate.get()) != nullptr, !c.discrete);
    }
}

// Values the timing cannot work with: no frames, no columns, no period, counts that are negative.
TEST(Vzv2FaceAnimationKeys, UnusableAnimationsAreRefused)
{
    // Each row spoils one value of a working set: width 0.5, height 1, 10 frames a second, 2
    // frames. A width of 1.5 leaves no room for a whole column, since 1 / 1.5 is below 1, and
    // 2000000 frames a second would leave half a microsecond for each.
    char const* const cells[] = {
        R"("frame_width": 0, "frame_height": 1, "frame_per_second": 10, "frame_count": 2)",
        R"("frame_width": 1.5, "frame_height": 1, "frame_per_second": 10, "frame_count": 2)",
        R"("frame_width": -0.5, "frame_height": 1, "frame_per_second": 10, "frame_count": 2)",
        R"("frame_width": 0.5, "frame_height": 0, "frame_per_second": 10, "frame_count": 2)",
        R"("frame_width": 0.5, "frame_height": 1, "frame_per_second": 0, "frame_count": 2)",
        R"("frame_width": 0.5, "frame_height": 1, "frame_per_second": -10, "frame_count": 2)",
        R"("frame_width": 0.5, "frame_height": 1, "frame_per_second": 2000000, "frame_count": 2)",
        R"("frame_width": 0.5, "frame_height": 1, "frame_per_second": 10, "frame_count": 0)",
        R"("frame_width": 0.5, "frame_height": 1, "frame_per_second": 10, "frame_count": -3)",
    };
    for (char const* keys : cells) {
        // This function takes the animation object itself, not the data around it. All keys are
        // present with the right types, so the refusal comes from their values and carries its own
        // message instead of a field's name.
        Json::Value const animation = parsed(std::string("{\"type\": \"discrete\", ") + keys + "}");
        EXPECT_EQ(errorOf([&] { fm::extractDiscreteAnimationDelegate(animation); }), "Invalid atlas animation") << keys;
    }
}

} // namespace face_keys_test
