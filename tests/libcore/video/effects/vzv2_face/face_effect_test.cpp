/*
 * Checks the face effect in two stages: first with eye positions given by hand, then through the
 * video box's face context on a photograph. Each test has small packages written, builds an effect
 * from the path of one, draws on a frame and measures the coloured area that appears. Packages and
 * expected results sit in parallel lists, so their order has to match. The last test sets the
 * drawn picture against landmarks from a separate reference program, and has to wait for the shape
 * predictor before a face can be expected.
 */
#include "tests/libcore/video/effects/vzv2_face/vzv2_face_fixtures.h"

#include "libcore/settings/types/effect_hash.h"
#include "libcore/video/effects/face/face_description.h"
#include "libcore/video/effects/face/face_effect_context.h"
#include "libcore/video/effects/face/shape_predictor_capsule.h"
#include "libcore/video/effects/video_box_effect_context.h"
#include "libcore/video/effects/vzv2/face/face_effect.h"
#include "tests/libcore/video/effects/face/face_fixtures.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace vzv2 = core::video::effects::vzv2;
using core::video::effects::EffectHash;
using core::video::effects::EffectType;
using core::video::effects::EngineType;
using core::video::effects::FaceDescription;
using namespace vzv2_face_fixtures;

namespace face_effect_test {

// The package is judged in the constructor, and its std::runtime_error passes straight through
// here, which the load test relies on. A picture that merely fails to decode does not throw: the
// effect is built and its picture() is null.
std::unique_ptr<vzv2::FaceEffect> faceOf(QString const& path)
{
    return std::make_unique<vzv2::FaceEffect>(EffectHash(), path);
}

// Sets just the two eyes, in frame pixels, and leaves the rest of the description at its defaults.
// Passed to drawAtEyes(), it makes the placing testable without a tracker.
FaceDescription eyesAt(QPointF left, QPointF right)
{
    FaceDescription face;
    face.leftEye = left;
    face.rightEye = right;
    return face;
}

// The picture sits at position x eye distance from the eyes' midpoint, is size x eye distance large, the distance
// cut to whole pixels, and turns with the eyes' line unless that is steeper than 50 degrees.
TEST(Vzv2FaceDraw, PlacedScaledAndTurnedByTheEyes)
{
    struct Case
    {
        char const* name;
        std::string properties;
        QPointF left, right;
        // Expected middle in frame pixels: the eyes' midpoint plus position times the cut
        // distance. For "level" that is (130, 200) + (0, -0.5) * 60 = (130, 170).
        QPointF centre;
        // Width and height before turning. In "turned" the eyes are 84.85 pixels apart, cut to 84,
        // so 2 x 0.5 gives 168 x 42.
        QSizeF size;
        // Degrees, positive when the line falls towards the right, because y grows downwards in
        // the frame.
        double axis;
        QRect box; // checked when not empty
    };
    Case const cases[] = {
        {"level",
         R"({"position": [0, -0.5], "size": [2, 1]})",
         {100, 200},
         {160, 200},
         {130, 170},
         {120, 60},
         0,
         QRect(70, 140, 120, 60)},
        // 59.9 pixels apart: the distance counts as 59.
        {"truncated",
         R"({"position": [0, -0.5], "size": [2, 1]})",
         {100, 200},
         {159.9, 200},
         {129.95, 170.5},
         {118, 59},
         0,
         QRect(71, 141, 118, 59)},
        {"turned",
         R"({"position": [0.0, 0.0], "size": [2.0, 0.5]})",
         {100, 200},
         {160, 260},
         {130, 230},
         {168, 42},
         45,
         {}},
        // Only the horizontal distance's size counts: eyes given right to left turn the same way.
        {"swapped", R"({"position": [0, 0], "size": [2, 0.5]})", {160, 200}, {100, 260}, {130, 230}, {168, 42}, 45, {}},
        {"turned up",
         R"({"position": [0, 0], "size": [2, 0.5]})",
         {100, 260},
         {160, 200},
         {130, 230},
         {168, 42},
         -45,
         {}},
        // About 80.5 degrees: beyond 50, drawn upright.
        {"too steep",
         R"({"position": [0, 0], "size": [2, 0.5]})",
         {100, 200},
         {110, 260},
         {105, 230},
         {120, 30},
         0,
         QRect(45, 215, 120, 30)},
    };
    Packages packages;
    std::vector<std::vector<Member>> layouts;
    // Filled in the order of the cases, so that paths[i] below belongs to cases[i]. The picture is
    // 2:1 throughout while several sizes ask for 4:1: the size in the properties decides the
    // shape, and the picture is stretched to it.
    for (auto const& c : cases)
        layouts.push_back(facePackage(png(200, 100, Qt::red), c.properties));
    auto const paths = packages.make(layouts);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Case const& c = cases[i];
        SCOPED_TRACE(c.name);
        auto const effect = faceOf(paths[i]);
        EXPECT_EQ(effect->type(), EffectType::Vzv2Face);
        EXPECT_EQ(effect->engineType(), EngineType::Face);
        QImage frame = greyFrame(320, 320);
        effect->drawAtEyes(&frame, eyesAt(c.left, c.right));
        Footprint const drawn = footprintOf(frame, Qt::red);
        // The tolerance leaves room for whole pixels: in "truncated" the left edge works out at
        // 129.95 - 59 = 70.95 and the drawn box starts at 71.
        EXPECT_NEAR(drawn.centreX, c.centre.x(), 0.75);
        EXPECT_NEAR(drawn.centreY, c.centre.y(), 0.75);
        // The area shows a wrong scale even where no box is given, since turning keeps it the
        // same: 168 * 42 = 7056 pixels, give or take 3 percent.
        EXPECT_NEAR(drawn.count, c.size.width() * c.size.height(), 0.03 * c.size.width() * c.size.height());
        EXPECT_NEAR(drawn.axisDegrees, c.axis, 1.0);
        if (!c.box.isEmpty()) {
            EXPECT_EQ(drawn.box, c.box);
        }
        test_support::keepPicture(frame, QStringLiteral("vzv2_face_%1").arg(QString(c.name).replace(' ', '_')));
    }
}

// No face, damaged eyes, a face beyond the frame, frames a painter cannot open and pictures that do not decode:
// nothing drawn, never a failure. A face leaving the frame is cut at its edge.
TEST(Vzv2FaceDraw, NothingDrawnWhereThereIsNothingToDraw)
{
    Packages packages;
    std::string const properties = R"({"position": [0, 0], "size": [1, 1]})";
    auto const paths = packages.make({
        facePackage(png(50, 50, Qt::red), properties),
        facePackage("not a picture", properties),
        facePackage(claimingPng(100000, 100000), properties),
    });
    // A bare directory entry listed before the picture is taken as the picture: it holds no bytes. (zipfile's
    // write() drops the trailing slash of a name, so the entry is written by hand.)
    std::string const withDirectory = (packages.folder() / "directory.vzv").string();
    // The real picture goes to disk first because the script receives it as a path, its second
    // argument. It is valid and listed after the empty entry, so a null picture() later shows that
    // the first entry was the one taken.
    std::string const red = (packages.folder() / "red.png").string();
    test_support::writeFile(red, png(50, 50, Qt::red).toStdString());
    effects_test::python("import sys, zipfile\n"
                         "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                         "z.writestr('images/main/', b'')\n"
                         "z.writestr('images/main/picture.png', open(sys.argv[2], 'rb').read())\n"
                         "z.writestr('properties.json', sys.argv[3])\n"
                         "z.close()\n",
                         {withDirectory, red, properties});
    auto const effect = faceOf(paths[0]);
    QImage const empty = greyFrame(320, 240);
    std::vector<QString> const broken = {paths[1], paths[2], QString::fromStdString(withDirectory)};

    QImage frame = empty;
    // All these faces are drawn on the same frame, so one comparison at the end catches a stray
    // pixel from whichever drew it. The eyes half a pixel apart matter because their distance cuts
    // to 0, the same as for coinciding eyes.
    for (FaceDescription const& face :
         {FaceDescription(), eyesAt({50, 50}, {50, 50}), eyesAt({50, 50}, {50.5, 50}), eyesAt({qQNaN(), 50}, {60, 50}),
          eyesAt({1e300, 50}, {-1e300, 50}), eyesAt({-5000, -5000}, {-4960, -5000}), eyesAt({5000, 0}, {5040, 0})})
        effect->drawAtEyes(&frame, face);
    EXPECT_EQ(frame, empty);

    // Building these effects has to succeed. Only the picture is unusable, and drawing it must
    // leave the frame untouched.
    for (QString const& path : broken) {
        auto const unusable = faceOf(path);
        EXPECT_TRUE(unusable->picture().isNull()) << path.toStdString();
        QImage target = empty;
        unusable->drawAtEyes(&target, eyesAt({100, 100}, {140, 100}));
        EXPECT_TRUE(target == empty) << path.toStdString();
    }

    QImage edge = empty;
    // Eyes 40 apart around (320, 230) give a 40 x 40 picture from (300, 210) to (340, 250). The
    // frame ends at 320 x 240, which leaves 20 x 30 of it.
    effect->drawAtEyes(&edge, eyesAt({300, 230}, {340, 230}));
    EXPECT_EQ(footprintOf(edge, Qt::red).box, QRect(300, 210, 20, 30));
    test_support::keepPicture(edge, QStringLiteral("vzv2_face_cut_at_the_edge"));

    // The next calls have no expectation of their own: they pass by returning without a crash or
    // an exception.
    QImage null;
    effect->drawAtEyes(&null, eyesAt({100, 100}, {140, 100}));
    effect->drawAtEyes(nullptr, eyesAt({100, 100}, {140, 100}));
    effect->draw(nullptr, nullptr);
    effect->draw(&frame, nullptr);
    // QPainter cannot paint on an Indexed8 image. The eyes put the picture's middle at (20, 10),
    // the very pixel checked, so its index would be the first to show a change.
    QImage indexed(64, 48, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0)});
    indexed.fill(0);
    effect->drawAtEyes(&indexed, eyesAt({10, 10}, {30, 10}));
    EXPECT_EQ(indexed.pixelIndex(20, 10), 0);
}

TEST(Vzv2FaceLoad, PackagesThatAreNoFaceEffectAreRefused)
{
    QByteArray const picture = png(20, 10, Qt::red);
    struct Case
    {
        char const* name;
        std::vector<Member> members;
        // Compared exactly, so rewording the error in the effect means changing it here too.
        char const* message; // nullptr: any error
    };
    std::vector<Case> const cases = {
        {"thumbnails only",
         {{"images/thumbnail/small.jpg", picture}, {"properties.json", R"({"position": [0, 0], "size": [1, 1]})"}},
         "Did not find effect images"},
        {"no members", {}, nullptr},
        {"no properties", {{"images/main/picture.png", picture}}, nullptr},
        {"properties no JSON", facePackage(picture, "position: [0, 0]"), nullptr},
        {"properties an array", facePackage(picture, "[[0, 0], [1, 1]]"), nullptr},
        {"no position", facePackage(picture, R"({"size": [1, 1]})"), nullptr},
        {"no size", facePackage(picture, R"({"position": [0, 0]})"), nullptr},
        {"one number", facePackage(picture, R"({"position": [0], "size": [1, 1]})"), nullptr},
        {"texts", facePackage(picture, R"({"position": ["0", "0"], "size": [1, 1]})"), nullptr},
        {"position an object", facePackage(picture, R"({"position": {"x": 0, "y": 0}, "size": [1, 1]})"), nullptr},
        {"empty size", facePackage(picture, R"({"position": [0, 0], "size": [0, 1]})"), nullptr},
        {"negative size", facePackage(picture, R"({"position": [0, 0], "size": [1, -1]})"), nullptr},
    };
    Packages packages;
    std::vector<std::vector<Member>> layouts;
    for (auto const& c : cases)
        layouts.push_back(c.members);
    auto const paths = packages.make(layouts);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // ADD_FAILURE does not throw, so a package wrongly accepted is reported and the loop goes
        // on. An exception of another type is not caught here and would end the test before the
        // remaining cases.
        try {
            faceOf(paths[i]);
            ADD_FAILURE() << "built";
        } catch (std::runtime_error const& error) {
            if (cases[i].message) {
                EXPECT_STREQ(error.what(), cases[i].message);
            }
        }
    }
    EXPECT_THROW(faceOf(QString::fromStdString((packages.folder() / "missing.vzv").string())), std::runtime_error);
}

// Eye centres of dlib's landmarks 36-41 and 42-47, as the reference program found them.
struct ReferenceEyes
{
    QPointF left;
    QPointF right;
};

// Returns nothing if the frame cannot be saved, the program gives no answer for it, or there are
// fewer than 48 points. The last is needed because the second eye reads up to index 47.
std::optional<ReferenceEyes> referenceEyes(QImage const& frame, test_support::TempFolder const& folder)
{
    QString const file = QString::fromStdString((folder.path() / "frame.png").string());
    if (!frame.save(file))
        return std::nullopt;
    auto const answers = face_fixtures::referenceLandmarks(face_fixtures::referenceProgram(), {file});
    if (answers.empty() || !answers[0] || answers[0]->points.size() < 48)
        return std::nullopt;
    // The mean of six consecutive landmarks, starting at the given index.
    auto centre = [&](int from) {
        QPointF sum;
        for (int i = from; i < from + 6; ++i)
            sum += QPointF(answers[0]->points[i].first, answers[0]->points[i].second);
        return sum / 6;
    };
    return ReferenceEyes{centre(36), centre(42)};
}

// On the photograph, upright and turned, through the box's face context: the picture's middle is within 3 pixels of
// the midpoint of the eyes dlib finds when called directly, and the picture lies along their line.
TEST(Vzv2FaceDraw, FollowsTheTrackedFace)
{
    ASSERT_FALSE(face_fixtures::referenceProgram().isEmpty());
    QImage const upright = face_fixtures::movingFrame(0);
    ASSERT_FALSE(upright.isNull());
    QImage turned = face_fixtures::emptyFrame();
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is used.
        QPainter painter(&turned);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Turns about (640, 300), which stays in place: the last translate acts first on a point.
        // (740, 300) becomes (100, 0), turns to about (96.6, 25.9) and ends at about (736.6,
        // 325.9).
        painter.translate(640, 300);
        painter.rotate(15);
        painter.translate(-640, -300);
        painter.drawImage(0, 0, upright);
    }
    Packages packages;
    QImage picture(300, 40, QImage::Format_ARGB32);
    picture.fill(QColor(0, 255, 0));
    auto const effect = faceOf(packages.makeOne(
        facePackage(effects_test::imageBytes(picture, "PNG"), R"({"position": [0, 0], "size": [2.0, 0.25]})")));

    struct Case
    {
        char const* name;
        QImage photograph;
    };
    for (Case const& c : {Case{"upright", upright}, Case{"turned", turned}}) {
        SCOPED_TRACE(c.name);
        test_support::TempFolder folder;
        auto const reference = referenceEyes(c.photograph, folder);
        ASSERT_TRUE(reference) << "the reference program found no face";

        core::video::effects::VideoBoxEffectContext context;
        // A copy, so the drawing leaves c.photograph unmarked for the footprint comparison below.
        QImage frame = c.photograph;
        context.update(&frame);
        context.faceEffectContext()->getFaceDescription();
        ASSERT_TRUE(test_support::eventually(
            [] { return !core::video::effects::FaceEffectContext::shapePredictor()->isInitializing(); }, 50000));
        // The wait above ends once the predictor is no longer initializing, which does not tell
        // whether it succeeded; this does.
        ASSERT_TRUE(core::video::effects::FaceEffectContext::shapePredictor()->isInited());
        FaceDescription face;
        ASSERT_TRUE(test_support::eventually(
            [&] {
                context.update(&frame);
                // The last description is kept outside the lambda because the size check below
                // needs the same eyes. isNull() means both coordinates are 0, as in a description
                // without a face.
                face = context.faceEffectContext()->getFaceDescription();
                return !face.leftEye.isNull();
            },
            30000))
            << "no face found";
        effect->draw(&frame, &context);
        test_support::keepPicture(frame, QStringLiteral("vzv2_face_on_photograph_%1").arg(c.name));

        Footprint const drawn = footprintOf(frame, QColor(0, 255, 0), c.photograph);
        ASSERT_GT(drawn.count, 0);
        QPointF const middle = (reference->left + reference->right) / 2;
        EXPECT_NEAR(drawn.centreX, middle.x(), 3);
        EXPECT_NEAR(drawn.centreY, middle.y(), 3);
        QPointF const line = reference->right - reference->left;
        // Taking the horizontal part without its sign keeps the angle within 90 degrees either
        // way, whichever eye comes first.
        double const degrees = std::atan2(line.y(), std::abs(line.x())) * 180 / M_PI;
        // Beyond 50 degrees the picture is drawn upright, and comparing its axis with the eyes'
        // line would mean nothing.
        ASSERT_LE(std::abs(degrees), 50);
        EXPECT_NEAR(drawn.axisDegrees, degrees, 2.0);
        // Uses the tracked eyes, not the reference ones, since the drawing is scaled by them. With
        // a distance of 100 the picture is 200 x 25, or 5000 pixels.
        double const distance = std::trunc(QLineF(face.leftEye, face.rightEye).length());
        EXPECT_NEAR(drawn.count, 2 * distance * 0.25 * distance, 0.1 * drawn.count);
    }

    // A frame without a face is left as it is; a face half out of the frame (its box beyond the right edge) is
    // drawn cut or not at all, and never fails the drawing.
    core::video::effects::VideoBoxEffectContext context;
    QImage const empty = face_fixtures::emptyFrame();
    for (int i = 0; i < 3; ++i) {
        QImage frame = empty;
        context.update(&frame);
        effect->draw(&frame, &context);
        EXPECT_TRUE(frame == empty);
    }
    QImage const leaving = face_fixtures::movingFrame(680, {1, 0});
    for (int i = 0; i < 5; ++i) {
        // Every pass starts from the unmarked frame, so a picture drawn in one pass is not fed to
        // the tracker in the next. The context is the one that has just seen the empty frames.
        QImage frame = leaving;
        context.update(&frame);
        EXPECT_NO_THROW(effect->draw(&frame, &context));
        if (i == 4)
            test_support::keepPicture(frame, QStringLiteral("vzv2_face_leaving_the_frame"));
    }
}

} // namespace face_effect_test
