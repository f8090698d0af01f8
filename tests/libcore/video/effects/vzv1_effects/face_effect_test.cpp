#include "libcore/video/effects/face/face_description.h"
#include "libcore/video/effects/face/face_effect_context.h"
#include "libcore/video/effects/face/shape_predictor_capsule.h"
#include "libcore/video/effects/video_box_effect_context.h"
#include "libcore/video/effects/vzv1/face_effect.h"
#include "tests/libcore/video/effects/face/face_fixtures.h"
#include "tests/libcore/video/effects/vzv1_effects/vzv1_effect_packages.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"

#include <QBuffer>
#include <QLineF>
#include <QPainter>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>

using core::video::effects::EffectHash;
using core::video::effects::EffectType;
using core::video::effects::EngineType;
using core::video::effects::FaceDescription;
using core::video::effects::vzv1::FaceEffect;
using vzv1_effect_packages::canvas;
using vzv1_effect_packages::frameLine;
using vzv1_effect_packages::ground;
using vzv1_effect_packages::png;
using vzv1_test::Member;

namespace face_effect_test {

EffectHash const faceHash(QByteArray(16, '\x42'));

FaceDescription accessoryEyes(QPointF left, QPointF right)
{
    FaceDescription face;
    face.leftEye = left;
    face.rightEye = right;
    return face;
}

QByteArray stillSettings(std::string const& type, std::string const& image = "glasses.png")
{
    return QByteArray::fromStdString("<?xml version=\"1.0\"?>\r\n<Root>\r\n  <Settings type=\"" + type + "\" image=\"" +
                                     image + "\" />\r\n</Root>\r\n");
}

QByteArray accessoryScript(std::vector<std::pair<std::string, std::string>> const& frames, std::string const& x,
                           std::string const& y)
{
    std::string script =
        "<?xml version=\"1.0\"?>\r\n<Animation>\r\n<MainLoop PositionX=\"" + x + "\" PositionY=\"" + y + "\">\r\n";
    for (auto const& [file, delay] : frames)
        script += frameLine(file, delay);
    return QByteArray::fromStdString(script + "</MainLoop>\r\n</Animation>\r\n");
}

// The smallest rectangle holding every pixel that is not the ground.
QRect accessoryBounds(QImage const& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != ground)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// The mean place of the pixels of one colour.
QPointF accessoryCentroid(QImage const& image, QColor const& colour)
{
    double sx = 0, sy = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour) {
                sx += x + 0.5, sy += y + 0.5;
                ++count;
            }
        }
    }
    return count ? QPointF(sx / count, sy / count) : QPointF(-1, -1);
}

QByteArray accessoryPng(QImage const& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Red on its left half, blue on its right, so that the turn shows.
QByteArray twoColourAccessory(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height(), QColor(255, 0, 0));
    painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), QColor(0, 0, 255));
    painter.end();
    return accessoryPng(image);
}

std::string faceFailure(std::function<void()> const& make)
{
    try {
        make();
    } catch (std::runtime_error const& error) {
        return error.what();
    }
    return {};
}

class Vzv1Face : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!vzv1_test::buildVerifiesTestSignatures())
            GTEST_SKIP() << "the build verifies with another key than the tests sign with";
    }

    QString stillPackage(std::string const& type, QByteArray const& picture)
    {
        return packages.write({{"Settings.xml", stillSettings(type)}, {"glasses.png", picture}});
    }

    vzv1_effect_packages::PackageFolder packages;
};

} // namespace face_effect_test

using namespace face_effect_test;

// Eyes 46 pixels apart and a 92x46 accessory of type 3: twice the eye distance wide, centred on the eyes' midpoint.
TEST_F(Vzv1Face, AStillAccessoryIsSizedByTheEyeDistance)
{
    FaceEffect effect(faceHash, stillPackage("3", png(Qt::magenta, {92, 46})));
    EXPECT_EQ(effect.type(), EffectType::Vzv1Face);
    EXPECT_EQ(effect.engineType(), EngineType::Face);
    EXPECT_EQ(effect.hash(), faceHash);
    EXPECT_FALSE(effect.isAnimated());
    EXPECT_TRUE(effect.saveSettings().isEmpty());

    QImage frame = canvas(300, 200);
    effect.drawAtEyes(&frame, accessoryEyes({100, 100}, {146, 100}));
    test_support::keepPicture(frame, QStringLiteral("vzv1_face_still_type_3"));
    EXPECT_EQ(accessoryBounds(frame), QRect(77, 77, 92, 46));
    EXPECT_EQ(frame.pixelColor(123, 100), QColor(Qt::magenta));
}

// The type digit chooses the width and the shift below the eyes; the digits without factors of their own draw like
// type 3.
TEST_F(Vzv1Face, TheStillTypeChoosesWidthAndShift)
{
    struct Case
    {
        std::string type;
        double width;
        double offset;
    };
    std::vector<Case> const cases{{"0", 2.0, 0.0},  {"1", 4.0, -1.0}, {"2", 4.0, 0.1}, {"3", 2.0, 0.0},
                                  {"4", 2.0, -0.4}, {"5", 2.0, 0.0},  {"6", 2.0, 0.0}, {"7", 2.0, 0.0},
                                  {"8", 4.4, -0.8}, {"9", 2.0, 0.0}};
    QByteArray const picture = png(Qt::magenta, {92, 46});
    QImage typeThree;
    for (Case const& c : cases) {
        FaceEffect effect(faceHash, stillPackage(c.type, picture));
        EXPECT_DOUBLE_EQ(effect.widthFactor(), c.width) << c.type;
        EXPECT_DOUBLE_EQ(effect.offsetFactor(), c.offset) << c.type;
        QImage frame = canvas(400, 300);
        effect.drawAtEyes(&frame, accessoryEyes({177, 150}, {223, 150}));
        // Centred horizontally at 200; vertically at 150 + 46 × shift.
        double const width = c.width * 46, height = width / 2;
        QRectF const wanted(200 - width / 2, 150 - height / 2 + 46 * c.offset, width, height);
        QRect const bounds = accessoryBounds(frame);
        EXPECT_NEAR(bounds.left(), wanted.left(), 1) << c.type;
        EXPECT_NEAR(bounds.top(), wanted.top(), 1) << c.type;
        EXPECT_NEAR(bounds.width(), wanted.width(), 1) << c.type;
        EXPECT_NEAR(bounds.height(), wanted.height(), 1) << c.type;
        if (c.type == "3")
            typeThree = frame;
        if (c.type == "5") {
            EXPECT_EQ(frame, typeThree);
        }
        if (c.type == "1")
            test_support::keepPicture(frame, QStringLiteral("vzv1_face_still_type_1"));
    }
}

// The accessory turns clockwise on the screen when the eye on the right sits lower, by the eye line's angle; the same
// eyes given the other way round give the same turn; a line steeper than 50 degrees leaves it upright.
TEST_F(Vzv1Face, TheAccessoryTurnsWithTheEyeLine)
{
    FaceEffect effect(faceHash, stillPackage("3", twoColourAccessory({100, 50})));
    QPointF const e0(100, 100), e1(140, 130); // 50 apart, 36.87 degrees
    QImage frame = canvas(300, 250);
    effect.drawAtEyes(&frame, accessoryEyes(e0, e1));
    test_support::keepPicture(frame, QStringLiteral("vzv1_face_tilted"));
    // Turned by 36.87 degrees, 100x50 covers 110 x 100 pixels.
    QRect const bounds = accessoryBounds(frame);
    EXPECT_NEAR(bounds.width(), 110, 2);
    EXPECT_NEAR(bounds.height(), 100, 2);
    QPointF const red = accessoryCentroid(frame, QColor(255, 0, 0));
    QPointF const blue = accessoryCentroid(frame, QColor(0, 0, 255));
    EXPECT_LT(red.y(), blue.y());
    EXPECT_NEAR(std::atan2(blue.y() - red.y(), blue.x() - red.x()) * 180 / M_PI, 36.87, 1.5);

    QImage swapped = canvas(300, 250);
    effect.drawAtEyes(&swapped, accessoryEyes(e1, e0));
    EXPECT_EQ(swapped, frame);

    // 79 degrees: upright, 2 × 50.99 wide around (105, 125).
    QImage steep = canvas(300, 250);
    effect.drawAtEyes(&steep, accessoryEyes({100, 100}, {110, 150}));
    test_support::keepPicture(steep, QStringLiteral("vzv1_face_steep_upright"));
    QRect const upright = accessoryBounds(steep);
    EXPECT_NEAR(upright.width(), 102, 1);
    EXPECT_NEAR(upright.height(), 51, 1);
    EXPECT_NEAR(upright.center().x() + 0.5, 105, 1);
    EXPECT_NEAR(upright.center().y() + 0.5, 125, 1);
    EXPECT_NEAR(accessoryCentroid(steep, QColor(255, 0, 0)).y(), accessoryCentroid(steep, QColor(0, 0, 255)).y(), 0.01);
}

// No face (both eyes at zero), eyes far off the frame or not numbers at all: nothing is drawn and nothing breaks;
// a face half off the frame is drawn clipped.
TEST_F(Vzv1Face, FacesWithoutEyesOrOffTheFrameDrawNothingOrClipped)
{
    FaceEffect effect(faceHash, stillPackage("1", png(Qt::magenta, {92, 46})));
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        char const* name;
        QPointF left, right;
    };
    for (Case const& c : {Case{"no face", {0, 0}, {0, 0}}, Case{"same point", {50, 50}, {50, 50}},
                          Case{"far above", {-5000, -5000}, {-4954, -5000}},
                          Case{"far below", {9000, 9000}, {9100, 9000}}, Case{"not a number", {nan, 10}, {20, 10}},
                          Case{"infinite", {0, 0}, {inf, 0}}, Case{"enormous", {-1e12, 0}, {1e12, 0}}}) {
        QImage frame = canvas(200, 100);
        effect.drawAtEyes(&frame, accessoryEyes(c.left, c.right));
        EXPECT_TRUE(accessoryBounds(frame).isNull()) << c.name;
    }
    QImage frame = canvas(200, 100);
    effect.drawAtEyes(&frame, accessoryEyes({-10, 90}, {36, 90}));
    // 184x92 around (13, 44): cut at the frame's left and top edges.
    QRect const bounds = accessoryBounds(frame);
    EXPECT_EQ(bounds.left(), 0);
    EXPECT_EQ(bounds.top(), 0);
    EXPECT_NEAR(bounds.right(), 104, 1);
    EXPECT_NEAR(bounds.bottom(), 89, 1);
    // On nothing, or on a frame the painter cannot open, nothing happens either.
    effect.drawAtEyes(nullptr, accessoryEyes({10, 10}, {30, 10}));
    QImage empty;
    effect.drawAtEyes(&empty, accessoryEyes({10, 10}, {30, 10}));
    QImage indexed(50, 50, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0)});
    indexed.fill(0);
    effect.drawAtEyes(&indexed, accessoryEyes({10, 10}, {30, 10}));
    EXPECT_EQ(indexed.pixelIndex(20, 10), 0);
    effect.draw(&frame, nullptr);
}

// An animated accessory takes its size from its first frame for eyes 46 pixels apart and its shift from the first
// loop's vertical place, then steps through its frames as it draws.
TEST_F(Vzv1Face, AnAnimatedAccessoryStepsThroughItsFrames)
{
    QString const path = packages.write(
        {{"FaceAccessoriesFiles.xml",
          accessoryScript({{"a.png", "0.001"}, {"b.png", "0.001"}, {"gone.png", "0.001"}}, "12", "0.55")},
         {"a.png", png(QColor(255, 0, 0), {92, 46})},
         {"b.png", png(QColor(0, 0, 255), {92, 46})},
         {"Settings.xml", stillSettings("1", "a.png")}});
    FaceEffect effect(faceHash, path);
    ASSERT_TRUE(effect.isAnimated());
    EXPECT_DOUBLE_EQ(effect.widthFactor(), 2.0);
    EXPECT_DOUBLE_EQ(effect.offsetFactor(), 1.0);

    std::vector<QColor> seen;
    QImage strip = canvas(300 * 4, 200);
    for (int step = 0; step < 4; ++step) {
        // Longer than each frame's millisecond, so that every draw steps on after drawing.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        QImage frame = canvas(300, 200);
        effect.drawAtEyes(&frame, accessoryEyes({100, 60}, {146, 60}));
        QRect const bounds = accessoryBounds(frame);
        seen.push_back(bounds.isNull() ? ground : frame.pixelColor(bounds.center()));
        if (!bounds.isNull()) {
            EXPECT_EQ(bounds, QRect(77, 60 - 23 + 46, 92, 46)) << step;
        }
        QPainter(&strip).drawImage(300 * step, 0, frame);
    }
    test_support::keepPicture(strip, QStringLiteral("vzv1_face_animated_steps"));
    // A missing frame member shows nothing and the animation goes on with the main loop.
    EXPECT_EQ(seen, (std::vector<QColor>{QColor(255, 0, 0), QColor(0, 0, 255), ground, QColor(255, 0, 0)}));
}

// A script that stores no loop, or whose first frame is missing, makes it a still accessory from "Settings.xml".
TEST_F(Vzv1Face, AnUnusableScriptFallsBackToTheStillForm)
{
    QByteArray const picture = png(Qt::magenta, {92, 46});
    for (QByteArray const& script :
         {QByteArray("<Animation>\r\n</Animation>\r\n"), accessoryScript({{"gone.png", "0.1"}}, "0", "0")}) {
        FaceEffect effect(faceHash, packages.write({{"FaceAccessoriesFiles.xml", script},
                                                    {"Settings.xml", stillSettings("8")},
                                                    {"glasses.png", picture}}));
        EXPECT_FALSE(effect.isAnimated());
        EXPECT_DOUBLE_EQ(effect.widthFactor(), 4.4);
        EXPECT_DOUBLE_EQ(effect.offsetFactor(), -0.8);
        EXPECT_EQ(effect.accessoryImage().size(), QSize(92, 46));
    }
}

// An accessory picture that does not decode is not an error: nothing is drawn for it.
TEST_F(Vzv1Face, AnUndecodableAccessoryDrawsNothing)
{
    FaceEffect effect(faceHash, stillPackage("3", QByteArray("\x89PNG but not really", 19)));
    QImage frame = canvas(200, 200);
    effect.drawAtEyes(&frame, accessoryEyes({50, 50}, {96, 50}));
    EXPECT_TRUE(accessoryBounds(frame).isNull());
}

TEST_F(Vzv1Face, PackagesWithoutAnAccessoryAreRefused)
{
    QByteArray const picture = png(Qt::magenta, {92, 46});
    struct Case
    {
        char const* name;
        std::vector<Member> members;
        std::string message;
    };
    std::vector<Case> const cases{
        {"nothing", {{"glasses.png", picture}}, "Zip does not contain the file Settings.xml"},
        {"no element",
         {{"Settings.xml", QByteArray("<Settings image=\"glasses.png\" />")}, {"glasses.png", picture}},
         "Invalid face effect options."},
        {"two digits",
         {{"Settings.xml", stillSettings("12")}, {"glasses.png", picture}},
         "Invalid face effect options."},
        {"no image name",
         {{"Settings.xml", stillSettings("3", "")}, {"glasses.png", picture}},
         "Invalid face effect options."},
        {"image missing",
         {{"Settings.xml", stillSettings("3", "other.png")}},
         "Zip does not contain the file other.png"},
    };
    for (Case const& c : cases) {
        QString const path = packages.write(c.members);
        EXPECT_EQ(faceFailure([&] { FaceEffect(faceHash, path); }), c.message) << c.name;
    }
    QString const garbage = packages.writeBytes(QByteArray(2048, '\x01'));
    EXPECT_FALSE(faceFailure([&] { FaceEffect(faceHash, garbage); }).empty());
}

// On the photograph, through the box's face context: the accessory sits between the eyes the tracker found.
TEST_F(Vzv1Face, FollowsTheTrackedFace)
{
    QImage const photograph = face_fixtures::movingFrame(0);
    ASSERT_FALSE(photograph.isNull());
    QImage glasses(92, 46, QImage::Format_ARGB32);
    glasses.fill(QColor(0, 255, 0, 200));
    FaceEffect effect(faceHash, stillPackage("3", accessoryPng(glasses)));

    core::video::effects::VideoBoxEffectContext context;
    QImage frame = photograph;
    context.update(&frame);
    context.faceEffectContext()->getFaceDescription();
    ASSERT_TRUE(test_support::eventually(
        [] { return !core::video::effects::FaceEffectContext::shapePredictor()->isInitializing(); }, 50000));
    ASSERT_TRUE(core::video::effects::FaceEffectContext::shapePredictor()->isInited());
    FaceDescription face;
    ASSERT_TRUE(test_support::eventually(
        [&] {
            context.update(&frame);
            face = context.faceEffectContext()->getFaceDescription();
            return !face.leftEye.isNull();
        },
        30000))
        << "no face found";
    effect.draw(&frame, &context);
    test_support::keepPicture(frame, QStringLiteral("vzv1_face_on_photograph"));

    double sx = 0, sy = 0;
    int count = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (frame.pixel(x, y) != photograph.pixel(x, y)) {
                sx += x + 0.5, sy += y + 0.5;
                ++count;
            }
        }
    }
    ASSERT_GT(count, 0);
    QPointF const middle = (face.leftEye + face.rightEye) / 2;
    EXPECT_NEAR(sx / count, middle.x(), 3);
    EXPECT_NEAR(sy / count, middle.y(), 3);
    double const distance = QLineF(face.leftEye, face.rightEye).length();
    // 2d × d, a little less where the photograph's own pixels happen to match the tint.
    EXPECT_NEAR(count, 2 * distance * distance, 0.1 * count);
}
