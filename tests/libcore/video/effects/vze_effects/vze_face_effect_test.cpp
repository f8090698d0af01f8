#include "tests/libcore/video/effects/vze_effects/vze_effect_fixtures.h"

#include "libcore/settings/types/effect_hash.h"
#include "libcore/video/effects/face/face_description.h"
#include "libcore/video/effects/face/face_effect_context.h"
#include "libcore/video/effects/face/shape_predictor_capsule.h"
#include "libcore/video/effects/video_box_effect_context.h"
#include "libcore/video/effects/vze/face_effect.h"
#include "tests/libcore/video/effects/face/face_fixtures.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace vze = core::video::effects::vze;
using core::video::effects::EffectHash;
using core::video::effects::EffectType;
using core::video::effects::EngineType;
using core::video::effects::FaceDescription;
using namespace vze_effect_fixtures;

namespace vze_face_effect_test {

QString const Pictures = test_support::picturesFolder();

std::unique_ptr<vze::FaceEffect> faceOf(QString const& path)
{
    return std::make_unique<vze::FaceEffect>(EffectHash(), path);
}

FaceDescription eyes(QPointF left, QPointF right)
{
    FaceDescription face;
    face.leftEye = left;
    face.rightEye = right;
    return face;
}

// The mask type is the first digit after "mask_type=" in the text up to its first zero byte.
TEST(VzeFaceOptions, MaskTypeChoosesTheFactors)
{
    struct Case
    {
        QByteArray properties;
        double width;
        double offset;
    };
    Case const cases[] = {
        {"mask_type=0", 2.0, 0.0},
        {"mask_type=1", 4.0, -1.0},
        {"mask_type=2", 4.0, 0.1},
        {"mask_type=3", 2.0, 0.0},
        {"mask_type=4", 2.0, -0.4},
        {"mask_type=5", 2.0, 0.0},
        {"mask_type=6", 2.0, 0.0},
        {"mask_type=7", 2.0, 0.0},
        {"mask_type=8", 4.4, -0.8},
        {"mask_type=9", 2.0, 0.0},
        {"name=x\r\nmask_type=82\r\n", 4.4, -0.8},
        {QByteArray("mask_type=1\0mask_type=2", 23), 4.0, -1.0},
        {"other=1 mask_type=2 mask_type=1", 4.0, 0.1},
    };
    Files files;
    std::vector<QJsonObject> layouts;
    for (auto const& c : cases)
        layouts.push_back(faceContainer(c.properties, solidPng(20, 10, Qt::red)));
    auto const paths = files.make(layouts);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].properties.toStdString());
        auto const effect = faceOf(paths[i]);
        EXPECT_EQ(effect->widthFactor(), cases[i].width);
        EXPECT_EQ(effect->verticalOffsetFactor(), cases[i].offset);
        EXPECT_EQ(effect->type(), EffectType::VzeFace);
        EXPECT_EQ(effect->engineType(), EngineType::Face);
    }
}

TEST(VzeFaceOptions, BadFilesAreRefused)
{
    Files files;
    QByteArray const picture = solidPng(20, 10, Qt::red);
    auto const paths = files.make({
        container(4, QJsonArray{file("mask.png", picture)}),
        faceContainer("mask_type=", picture),
        faceContainer("masktype=3", picture),
        faceContainer(QByteArray("\0mask_type=3", 12), picture),
        container(4, QJsonArray{file("properties", "mask_type=3"), file("mask.PNG", picture)}),
    });
    EXPECT_THROW(faceOf(paths[0]), std::out_of_range);
    for (int i : {1, 2, 3}) {
        try {
            faceOf(paths[i]);
            ADD_FAILURE() << i << " built";
        } catch (std::runtime_error const& error) {
            EXPECT_STREQ(error.what(), "nvalid face effect options.") << i;
        }
    }
    try {
        faceOf(paths[4]);
        ADD_FAILURE() << "built without a picture";
    } catch (std::runtime_error const& error) {
        EXPECT_STREQ(error.what(), "Did not find effect images.");
    }
}

// Eyes at (100, 100) and (140, 130): distance 50, tilt 36.87 degrees; mask type 3 makes the picture 100 wide,
// centred between the eyes and turned with them.
TEST(VzeFaceDraw, CentredAndTurnedWithTheEyes)
{
    Files files;
    auto const effect = faceOf(files.makeOne(faceContainer("mask_type=3", solidPng(200, 100, Qt::red))));
    QImage frame = blackFrame(320, 240);
    effect->drawAtEyes(&frame, eyes({100, 100}, {140, 130}));
    Footprint const drawn = footprintOf(frame, Qt::red, 200);
    EXPECT_NEAR(drawn.centreX, 120, 0.5);
    EXPECT_NEAR(drawn.centreY, 115, 0.5);
    EXPECT_NEAR(drawn.count, 100 * 50, 150);
    EXPECT_NEAR(drawn.axisDegrees, 36.87, 1.0);
    test_support::keepPicture(frame, Pictures, "vze_face_turned");

    // The left and right eyes given the other way round turn the picture the same way: only the
    // horizontal distance's size counts.
    QImage swapped = blackFrame(320, 240);
    effect->drawAtEyes(&swapped, eyes({140, 100}, {100, 130}));
    EXPECT_NEAR(footprintOf(swapped, Qt::red, 200).axisDegrees, 36.87, 1.0);
}

TEST(VzeFaceDraw, SteepTiltStaysUpright)
{
    Files files;
    auto const effect = faceOf(files.makeOne(faceContainer("mask_type=3", solidPng(200, 100, Qt::red))));
    QImage frame = blackFrame(320, 240);
    // Eyes at (100, 100) and (110, 160): more than 50 degrees.
    effect->drawAtEyes(&frame, eyes({100, 100}, {110, 160}));
    Footprint const drawn = footprintOf(frame, Qt::red, 200);
    double const distance = std::hypot(10, 60);
    EXPECT_NEAR(drawn.box.width(), 2 * distance, 2);
    EXPECT_NEAR(drawn.box.height(), distance, 2);
    EXPECT_NEAR(drawn.centreX, 105, 0.5);
    EXPECT_NEAR(drawn.centreY, 130, 0.5);
}

// The vertical offset is a multiple of the eye distance: mask type 1 lifts the picture by one eye distance and makes
// it four wide.
TEST(VzeFaceDraw, OffsetByTheEyeDistance)
{
    Files files;
    auto const effect = faceOf(files.makeOne(faceContainer("mask_type=1", solidPng(200, 100, Qt::red))));
    QImage frame = blackFrame(400, 300);
    effect->drawAtEyes(&frame, eyes({180, 150}, {220, 150}));
    Footprint const drawn = footprintOf(frame, Qt::red, 200);
    EXPECT_EQ(drawn.box, QRect(120, 70, 160, 80));
}

// No face, an unusable picture, eyes beyond the frame or unpaintable frames draw nothing and never fail.
TEST(VzeFaceDraw, NothingDrawnWithoutAFaceOrPicture)
{
    Files files;
    auto const paths = files.make({faceContainer("mask_type=3", solidPng(200, 100, Qt::red)),
                                   faceContainer("mask_type=3", "not a picture"),
                                   faceContainer("mask_type=3", claimedPng(100000, 100000))});
    auto const effect = faceOf(paths[0]);
    QImage const empty = blackFrame(320, 240);

    QImage frame = empty;
    effect->drawAtEyes(&frame, FaceDescription());
    effect->drawAtEyes(&frame, eyes({50, 50}, {50, 50}));
    effect->drawAtEyes(&frame, eyes({qQNaN(), 50}, {60, 50}));
    effect->drawAtEyes(&frame, eyes({1e300, 50}, {-1e300, 50}));
    EXPECT_EQ(frame, empty);

    for (int i : {1, 2}) {
        auto const broken = faceOf(paths[i]);
        EXPECT_TRUE(broken->picture().isNull());
        QImage target = empty;
        broken->drawAtEyes(&target, eyes({100, 100}, {140, 100}));
        EXPECT_EQ(target, empty) << i;
    }

    // A face box leaving the frame is cut at the frame's edge.
    QImage edge = empty;
    effect->drawAtEyes(&edge, eyes({300, 230}, {340, 230}));
    Footprint const cut = footprintOf(edge, Qt::red, 200);
    EXPECT_EQ(cut.box, QRect(280, 210, 40, 30));

    QImage null;
    effect->drawAtEyes(&null, eyes({100, 100}, {140, 100}));
    effect->drawAtEyes(nullptr, eyes({100, 100}, {140, 100}));
    effect->draw(&frame, nullptr);
    QImage indexed(64, 48, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0)});
    indexed.fill(0);
    effect->drawAtEyes(&indexed, eyes({10, 10}, {30, 10}));
    EXPECT_EQ(indexed.pixelIndex(20, 10), 0);
}

// On the photograph, through the box's face context: the picture sits between the eyes the tracker found.
TEST(VzeFaceDraw, FollowsTheTrackedFace)
{
    QImage const photograph = face_fixtures::movingFrame(0);
    ASSERT_FALSE(photograph.isNull());
    Files files;
    QImage mask(120, 40, QImage::Format_ARGB32);
    mask.fill(QColor(0, 255, 0, 200));
    auto const effect = faceOf(files.makeOne(faceContainer("mask_type=3", pngOf(mask))));

    core::video::effects::VideoBoxEffectContext context;
    QImage frame = photograph;
    context.update(&frame);
    context.faceEffectContext()->getFaceDescription();
    ASSERT_TRUE(test_support::eventually(
        [] { return !core::video::effects::FaceEffectContext::shapePredictor()->isInitializing(); }, 50000));
    ASSERT_TRUE(core::video::effects::FaceEffectContext::shapePredictor()->isInited());

    // The tracker's detector comes up in the background too.
    FaceDescription face;
    ASSERT_TRUE(test_support::eventually(
        [&] {
            context.update(&frame);
            face = context.faceEffectContext()->getFaceDescription();
            return !face.leftEye.isNull();
        },
        30000))
        << "no face found";
    effect->draw(&frame, &context);
    test_support::keepPicture(frame, Pictures, "vze_face_on_photograph");

    // Where the frame changed is where the picture went.
    double sx = 0, sy = 0;
    int count = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (frame.pixel(x, y) != photograph.pixel(x, y)) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++count;
            }
        }
    }
    ASSERT_GT(count, 0);
    QPointF const middle = (face.leftEye + face.rightEye) / 2;
    EXPECT_NEAR(sx / count, middle.x(), 3);
    EXPECT_NEAR(sy / count, middle.y(), 3);
    double const distance = QLineF(face.leftEye, face.rightEye).length();
    EXPECT_NEAR(count, 2 * distance * 2 * distance / 3, 0.1 * count);
}

} // namespace vze_face_effect_test
