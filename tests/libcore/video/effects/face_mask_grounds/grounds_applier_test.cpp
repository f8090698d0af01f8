// The grounds of a face mask: which layers a properties.json text builds or refuses, the walk that stops at the
// first ground the frame's face does not meet, and what a blank ground leaves of the frame.

#include "libcore/video/effects/face_mask/grounds_applier.h"

#include "libcore/video/effects/vzv2/face/face_keys.h"
#include "tests/support/pictures.h"

#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace fm = core::video::effects::face_modifications;

namespace grounds_applier_test {

// A text that does not parse fails the test but still returns a value, so the caller carries on.
// Bare values such as null or 5 are accepted as a whole document, which the tests for lists
// without grounds use.
Json::Value parse(std::string const& text)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> const reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text << errors;
    return value;
}

// Pastes its arguments into the text without escaping, so they must hold no quotes or backslashes.
// The result is one object; callers add the brackets and commas of a list.
std::string ground(std::string const& when, int index, std::string const& color)
{
    return "{\"when_apply\": \"" + when + "\", \"apply_index\": " + std::to_string(index) +
           ", \"type\": \"blank\", \"fill_color\": \"" + color + "\"}";
}

// The points all lie in one place because these tests only need the list to be filled or empty.
// Without a face the object is returned as constructed.
fm::FaceObject faceWithPoints(bool present)
{
    fm::FaceObject face;
    if (present)
        face.points.assign(75, fm::TPoint<double>{0.5, 0.5});
    return face;
}

// A frame no ground colour matches anywhere: a gradient with varying alpha.
QImage patternFrame(int width = 64, int height = 48, QImage::Format format = QImage::Format_ARGB32)
{
    // Painted as ARGB32, where setPixel takes plain, not premultiplied, colours, and converted
    // only at the end. Alpha runs from 100 to 199, so a fill that blended with the frame would
    // leave differing pixels behind.
    QImage frame(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame.setPixel(x, y, qRgba(x * 4 % 256, y * 5 % 256, 77, 100 + (x + y) % 100));
    return frame.convertToFormat(format);
}

// The single colour every pixel of the frame has, or an invalid colour when the pixels differ.
QColor uniformColor(QImage const& frame)
{
    // Converting first lets frames of any format be compared by the same four channels, alpha
    // included. The frame must have pixels, since the one at (0, 0) is what the others are held
    // against.
    QImage const argb = frame.convertToFormat(QImage::Format_ARGB32);
    QRgb const first = argb.pixel(0, 0);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (argb.pixel(x, y) != first)
                return QColor();
    return QColor::fromRgba(first);
}

// The grounds are judged while the applier is being built, so constructing it is enough and no
// frame is needed. Only a runtime_error becomes text; another exception type escapes and fails the
// test.
std::string errorOf(std::string const& backgrounds, std::string const& foregrounds)
{
    try {
        fm::GroundsApplier const applier(parse(backgrounds), parse(foregrounds));
    } catch (std::runtime_error const& error) {
        return error.what();
    }
    return "no error";
}

// One pair of lists as JSON text with the message expected from building them. A list that plays
// no part in a case is "null", which builds no grounds.
struct BuildErrorCase
{
    char const* name;
    std::string backgrounds;
    std::string foregrounds;
    std::string error;
};

// Most rows spoil one key of an otherwise good ground, so the message can come from that key
// alone; the rows with several faults pin down which is reported first.
TEST(GroundsApplierTest, RefusesGroundsWithMissingOrMistypedKeys)
{
    std::string const red = ground("always", 1, "red");
    // The expected text comes from the library's own function, so a row fixes which key is blamed
    // and not how the message is worded.
    auto const field = [](char const* key) { return fm::fieldErrorText(key); };
    // Some values would slip through a careless conversion: 4294967296 is 2 to the power 32 and
    // would become 0 if cut to 32 bits, 1.5 would become 1, and the string "1" could be read as a
    // number. For the ground that is just 7, the first key looked for is the one reported.
    BuildErrorCase const cases[] = {
        {"when_apply missing", R"([{"apply_index": 1, "type": "blank", "fill_color": "red"}])", "null",
         field("when_apply")},
        {"when_apply a number", R"([{"when_apply": 1, "apply_index": 1, "type": "blank", "fill_color": "red"}])",
         "null", field("when_apply")},
        {"when_apply another word",
         R"([{"when_apply": "sometimes", "apply_index": 1, "type": "blank", "fill_color": "red"}])", "null",
         field("when_apply")},
        {"when_apply in another case",
         R"([{"when_apply": "Always", "apply_index": 1, "type": "blank", "fill_color": "red"}])", "null",
         field("when_apply")},
        {"apply_index missing", R"([{"when_apply": "always", "type": "blank", "fill_color": "red"}])", "null",
         field("apply_index")},
        {"apply_index a string",
         R"([{"when_apply": "always", "apply_index": "1", "type": "blank", "fill_color": "red"}])", "null",
         field("apply_index")},
        {"apply_index a fraction",
         R"([{"when_apply": "always", "apply_index": 1.5, "type": "blank", "fill_color": "red"}])", "null",
         field("apply_index")},
        {"apply_index beyond an int",
         R"([{"when_apply": "always", "apply_index": 4294967296, "type": "blank", "fill_color": "red"}])", "null",
         field("apply_index")},
        {"type missing", R"([{"when_apply": "always", "apply_index": 1, "fill_color": "red"}])", "null", field("type")},
        {"type a number", R"([{"when_apply": "always", "apply_index": 1, "type": 0, "fill_color": "red"}])", "null",
         field("type")},
        // The kind is judged before its colour is read.
        {"another type", R"([{"when_apply": "always", "apply_index": 1, "type": "image"}])", "null",
         "Unknown ground type"},
        {"fill_color missing", R"([{"when_apply": "always", "apply_index": 1, "type": "blank"}])", "null",
         field("fill_color")},
        {"fill_color a number",
         R"([{"when_apply": "always", "apply_index": 1, "type": "blank", "fill_color": 16711680}])", "null",
         field("fill_color")},
        {"a ground that is no object", "[" + red + ", 7]", "null", field("when_apply")},
        // Keys are read in order, so the first bad one names the error.
        {"bad condition and type", R"([{"when_apply": 3, "apply_index": "x", "type": "image"}])", "null",
         field("when_apply")},
        {"a bad foreground", "[" + red + "]", R"([{"when_apply": "always", "apply_index": 1, "type": "image"}])",
         "Unknown ground type"},
        // The backgrounds are built first.
        {"both lists bad", R"([{"when_apply": "always", "type": "blank", "fill_color": "red"}])",
         R"([{"when_apply": "always", "apply_index": 1, "type": "image"}])", field("apply_index")},
        {"a bad member of an object", R"({"first": )" + red + R"(, "second": {"when_apply": "always"}})", "null",
         field("apply_index")},
    };
    // Non-fatal, so one wrong row does not hide the others, and each failure carries its row's
    // name.
    for (auto const& c : cases)
        EXPECT_EQ(errorOf(c.backgrounds, c.foregrounds), c.error) << c.name;
}

// Being no list is not an error, unlike a bad ground inside a list: the applier is built, holds
// nothing and changes no pixel, with or without a face.
TEST(GroundsApplierTest, ListsWithoutGroundsLeaveTheFrameAlone)
{
    // Missing keys arrive as null; empty containers and values that are no list hold no grounds either.
    char const* const lists[] = {"null", "[]", "{}", "\"red\"", "5", "true"};
    for (char const* list : lists) {
        fm::GroundsApplier const applier(parse(list), parse(list));
        EXPECT_TRUE(applier.backgrounds().empty()) << list;
        EXPECT_TRUE(applier.foregrounds().empty()) << list;
        for (bool const present : {false, true}) {
            // Made anew for each round, so a change made in one cannot carry over into the next.
            QImage frame = patternFrame();
            applier.applyBackgrounds(&frame, faceWithPoints(present));
            applier.applyForegrounds(&frame, faceWithPoints(present));
            EXPECT_EQ(frame, patternFrame()) << list << " face " << present;
        }
    }
}

// The grounds, whether the frame has a face, and the one colour the whole frame should end up
// with.
struct WalkCase
{
    // Also becomes part of the saved picture's file name.
    char const* name;
    std::string grounds;
    bool face;
    // Empty: the frame is left as it was.
    char const* result;
};

// A blank ground covers the whole frame, so the colour left at the end is that of the last ground
// the walk reached. That is how one colour per case can show where the walk stopped.
TEST(GroundsApplierTest, WalkStopsAtTheFirstGroundTheFaceDoesNotMeet)
{
    // In the middle case with a face, index 2 paints black, index 5 wants no face and ends the
    // walk, and blue at 7 is never reached, so black stays. Without a face all three paint and
    // blue remains. Indexes may be negative: -3 comes before 0.
    WalkCase const cases[] = {
        // Index 2 comes first although written second; its failing condition also skips index 5.
        {"has_face first, no face", "[" + ground("always", 5, "red") + ", " + ground("has_face", 2, "black") + "]",
         false, ""},
        {"has_face first, a face", "[" + ground("always", 5, "red") + ", " + ground("has_face", 2, "black") + "]", true,
         "#ff0000"},
        {"has_not_face in the middle, a face",
         "[" + ground("always", 2, "black") + ", " + ground("has_not_face", 5, "red") + ", " +
             ground("always", 7, "blue") + "]",
         true, "#000000"},
        {"has_not_face in the middle, no face",
         "[" + ground("always", 2, "black") + ", " + ground("has_not_face", 5, "red") + ", " +
             ground("always", 7, "blue") + "]",
         false, "#0000ff"},
        {"has_face last, no face", "[" + ground("always", -3, "lime") + ", " + ground("has_face", 0, "red") + "]",
         false, "#00ff00"},
        {"always only", "[" + ground("always", 0, "yellow") + "]", false, "#ffff00"},
        // The later of two grounds with one index replaces the earlier, its condition too.
        {"same index, no face", "[" + ground("always", 3, "red") + ", " + ground("has_face", 3, "blue") + "]", false,
         ""},
        {"same index, a face", "[" + ground("always", 3, "red") + ", " + ground("has_face", 3, "blue") + "]", true,
         "#0000ff"},
        // An object's members are grounds as an array's elements are.
        {"object members, a face",
         "{\"z\": " + ground("always", 1, "red") + ", \"a\": " + ground("has_face", 4, "blue") + "}", true, "#0000ff"},
        {"object members, no face",
         "{\"z\": " + ground("always", 1, "red") + ", \"a\": " + ground("has_face", 4, "blue") + "}", false, "#ff0000"},
    };
    // Numbers the pictures in table order, which also keeps their names apart.
    int n = 0;
    for (auto const& c : cases) {
        // The same list as backgrounds and as foregrounds, each walked on its own.
        fm::GroundsApplier const asBackgrounds(parse(c.grounds), Json::Value());
        fm::GroundsApplier const asForegrounds(Json::Value(), parse(c.grounds));
        // Two separate frames, since both appliers must reach the same result from the same start.
        QImage behind = patternFrame();
        QImage before = patternFrame();
        asBackgrounds.applyBackgrounds(&behind, faceWithPoints(c.face));
        // This applier has no foregrounds, so the call must leave the frame as the backgrounds
        // made it; the pair below checks the same the other way round.
        asBackgrounds.applyForegrounds(&behind, faceWithPoints(c.face));
        asForegrounds.applyBackgrounds(&before, faceWithPoints(c.face));
        asForegrounds.applyForegrounds(&before, faceWithPoints(c.face));
        for (QImage const* frame : {&behind, &before}) {
            // An empty result needs its own comparison: an empty string is no colour, and the
            // untouched gradient has no single one.
            if (*c.result == '\0')
                EXPECT_EQ(*frame, patternFrame()) << c.name;
            else
                EXPECT_EQ(uniformColor(*frame), QColor(c.result)) << c.name;
        }
        QString name = QStringLiteral("walk_%1_").arg(n++, 2, 10, QLatin1Char('0')) + QLatin1String(c.name);
        // A run of other characters becomes one underscore, so "has_face first, no face" ends up
        // as "has_face_first_no_face" after its number.
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+")), QStringLiteral("_"));
        test_support::keepPicture(behind, name);
    }
}

TEST(GroundsApplierTest, OnlyTheLandmarksTellThatAFaceIsThere)
{
    fm::GroundsApplier const applier(parse("[" + ground("has_face", 0, "red") + "]"), Json::Value());
    // A box without landmarks is no face.
    fm::FaceObject boxOnly;
    // The box and its corner are filled with believable values, so a check that looked at them
    // instead of the points would paint the frame red.
    boxOnly.rect = fm::TRectangle<double>(0.2, 0.2, 0.5, 0.5);
    boxOnly.topRight = {0.7, 0.2};
    QImage frame = patternFrame();
    applier.applyBackgrounds(&frame, boxOnly);
    EXPECT_EQ(frame, patternFrame());
    // One point is a face.
    fm::FaceObject onePoint;
    onePoint.points.push_back({0.1, 0.1});
    // The same frame can be used again because the step before has just shown it unchanged.
    applier.applyBackgrounds(&frame, onePoint);
    EXPECT_EQ(uniformColor(frame), QColor(Qt::red));
}

TEST(BlankGroundTest, ReplacesEveryPixelAlphaIncluded)
{
    // The expected colour is kept apart from the fill colour because the frame's format decides
    // how much of the alpha survives.
    struct FormatCase
    {
        QImage::Format format;
        char const* color;
        QRgb expected;
    };
    // Eight-digit colours are read alpha first: #80ff0000 is alpha 0x80 = 128 with full red,
    // #4000ff00 alpha 64 with green, and #c00000ff alpha 192 with blue. In a format without alpha
    // the same #80ff0000 reads back as 255.
    FormatCase const cases[] = {
        {QImage::Format_ARGB32, "#80ff0000", qRgba(255, 0, 0, 128)},
        {QImage::Format_ARGB32, "transparent", qRgba(0, 0, 0, 0)},
        {QImage::Format_ARGB32_Premultiplied, "#4000ff00", qRgba(0, 255, 0, 64)},
        {QImage::Format_RGBA8888, "#c00000ff", qRgba(0, 0, 255, 192)},
        // Without an alpha channel the colour lands opaque.
        {QImage::Format_RGB32, "#80ff0000", qRgb(255, 0, 0)},
        {QImage::Format_RGB888, "steelblue", QColor("steelblue").rgb()},
    };
    for (auto const& c : cases) {
        fm::GroundsApplier const applier(
            parse("[{\"when_apply\": \"always\", \"apply_index\": 0, \"type\": \"blank\", \"fill_color\": \"" +
                  std::string(c.color) + "\"}]"),
            Json::Value());
        // The odd width matters for RGB888: a row holds 33 * 3 = 99 bytes, but QImage pads it to
        // 100, so a fill treating the picture as one unbroken run of pixels would go astray.
        QImage frame = patternFrame(33, 17, c.format);
        applier.applyBackgrounds(&frame, faceWithPoints(false));
        EXPECT_EQ(frame.format(), c.format) << c.color;
        EXPECT_EQ(frame.size(), QSize(33, 17)) << c.color;
        QColor const color = uniformColor(frame);
        // Fatal because an invalid colour still yields channel values, and the comparisons below
        // would then report numbers that mean nothing.
        ASSERT_TRUE(color.isValid()) << c.color << " left pixels of the frame";
        // Premultiplied storage rounds the colour channels a little.
        EXPECT_NEAR(qRed(color.rgba()), qRed(c.expected), 1) << c.color;
        EXPECT_NEAR(qGreen(color.rgba()), qGreen(c.expected), 1) << c.color;
        EXPECT_NEAR(qBlue(color.rgba()), qBlue(c.expected), 1) << c.color;
        // Alpha has to match exactly, since premultiplying rounds the colour channels but leaves
        // alpha as it is.
        EXPECT_EQ(qAlpha(color.rgba()), qAlpha(c.expected)) << c.color;
    }
}

TEST(BlankGroundTest, ColourNamesThatDoNotParseAreNoErrorAndFramesWithoutPixelsAreLeftAlone)
{
    fm::GroundsApplier const applier(parse("[" + ground("always", 0, "not a colour") + "]"),
                                     parse("[" + ground("always", 0, "red") + "]"));
    // Checked before the access below, so that a missing ground fails the test here.
    ASSERT_EQ(applier.backgrounds().size(), 1u);
    // The cast is not checked at run time; it holds because the list above has a single ground,
    // written with the type "blank".
    auto const blank = std::static_pointer_cast<fm::BlankGround>(applier.backgrounds().at(0).ground);
    EXPECT_FALSE(blank->color().isValid());
    // Painting with it still covers the whole frame with one colour.
    QImage frame = patternFrame();
    applier.applyBackgrounds(&frame, faceWithPoints(true));
    // Only that the frame has one colour is fixed here, not which one.
    EXPECT_TRUE(uniformColor(frame).isValid());

    // An image without pixels cannot go through uniformColor, which reads the pixel at (0, 0), so
    // the test only asks that it is still null afterwards.
    QImage null;
    applier.applyBackgrounds(&null, faceWithPoints(true));
    applier.applyForegrounds(&null, faceWithPoints(true));
    EXPECT_TRUE(null.isNull());
    applier.applyBackgrounds(nullptr, faceWithPoints(true));
    // Frames of indexed formats, even without a colour table, take the fill without harm.
    for (QImage::Format const format : {QImage::Format_Indexed8, QImage::Format_Mono}) {
        // The pixels are left uninitialised on purpose: only a fill that reaches all of them makes
        // the colour uniform.
        QImage indexed(16, 9, format);
        applier.applyForegrounds(&indexed, faceWithPoints(true));
        EXPECT_EQ(indexed.size(), QSize(16, 9));
        // Asks for a uniform result and not for red, as an indexed frame can only show colours its
        // table holds.
        EXPECT_TRUE(uniformColor(indexed).isValid()) << format;
    }
    applier.applyForegrounds(nullptr, faceWithPoints(false));
}

TEST(GroundsApplierTest, BackgroundsGoUnderAndForegroundsOverWhatIsDrawnBetween)
{
    // As a face mask uses them: a background where no face is found, the mask's place drawn, then a foreground
    // that tints the frame only while a face is there.
    fm::GroundsApplier const applier(parse("[" + ground("has_not_face", 0, "#203040") + "]"),
                                     parse("[" + ground("has_face", 0, "#80ffffff") + "]"));
    for (bool const present : {false, true}) {
        QImage frame = patternFrame(320, 180);
        // Paints #203040 over everything when no face is present; with a face the condition fails
        // and the gradient stays.
        applier.applyBackgrounds(&frame, faceWithPoints(present));
        {
            // The inner scope ends the painter before the frame is copied and handed on, so its
            // drawing is finished and nothing else is painting on the image.
            QPainter painter(&frame);
            painter.fillRect(QRect(120, 50, 80, 80), QColor(200, 40, 40));
        }
        // A deep copy taken before the foregrounds, so it keeps the state they are compared with.
        QImage const between = frame.copy();
        applier.applyForegrounds(&frame, faceWithPoints(present));
        if (present) {
            // The foreground replaces pixels and does not blend, so the drawn square is gone too:
            // the whole frame is white at alpha 0x80 = 128.
            EXPECT_EQ(uniformColor(frame), QColor::fromRgba(qRgba(255, 255, 255, 128)));
        } else {
            EXPECT_EQ(frame, between);
            // The square covers x 120 to 199 and y 50 to 129, so (10, 10) shows the background and
            // (160, 90) the square drawn over it.
            EXPECT_EQ(frame.pixel(10, 10), qRgb(0x20, 0x30, 0x40));
            EXPECT_EQ(frame.pixel(160, 90), qRgb(200, 40, 40));
        }
        test_support::keepPicture(frame, present ? QStringLiteral("between_with_face")
                                                 : QStringLiteral("between_without_face"));
    }
}

} // namespace grounds_applier_test
