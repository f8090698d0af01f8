// Face masks drawn on the face fixture through the box's face context (the system's landmark model) with the
// engine's OpenGL context on Mesa under the test's own X server: a tinted crop of the face laid on its landmarks, a
// deformation, the mesh extended to the mask's outline or the whole frame, the grounds' walk, what happens without
// OpenGL, with damaged input and when the effect goes on another thread.

#include "tests/libcore/video/effects/vzv2_face_mask/face_mask_fixtures.h"

#include "libcore/misc/thread_context.h"
#include "libcore/settings/types/effect_hash.h"
#include "libcore/video/effects/face/face_effect_context.h"
#include "libcore/video/effects/face/shape_predictor_capsule.h"
#include "libcore/video/effects/face_mask/shared_gl_buffer_keeper.h"
#include "libcore/video/effects/video_box_effect_context.h"
#include "libcore/video/effects/vzv2/face/face_mask_effect.h"

#include "tests/libcore/video/effects/face/face_fixtures.h"
#include "tests/libcore/video/effects/face_mask/engine_context.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gl_application);

namespace face_mask_draw_test {

namespace vzv2 = core::video::effects::vzv2;
namespace fm = core::video::effects::face_modifications;
using namespace face_mask_fixtures;
using core::video::effects::FaceEffectContext;
using core::video::effects::VideoBoxEffectContext;
using EngineContext = face_mask_test_support::EngineContext;

// The fixture's face as the box's context tracks it, after a few frames of the same picture so its smoothing has
// settled.
std::optional<fm::FaceObject> trackedFace(VideoBoxEffectContext& context, QImage const& frame)
{
    context.update(&frame);
    context.faceEffectContext()->getFaceObjects();
    if (!test_support::eventually([] { return !FaceEffectContext::shapePredictor()->isInitializing(); }, 50000) ||
        !FaceEffectContext::shapePredictor()->isInited())
        return std::nullopt;
    fm::FaceObject face;
    bool const found = test_support::eventually(
        [&] {
            context.update(&frame);
            face = context.faceEffectContext()->getFaceObjects();
            return face.points.size() == 75u;
        },
        30000);
    if (!found)
        return std::nullopt;
    for (int i = 0; i < 5; ++i) {
        context.update(&frame);
        face = context.faceEffectContext()->getFaceObjects();
    }
    return face;
}

// The face of the last frame the effect drew: the context computes it once per frame.
fm::FaceObject faceOfLastFrame(VideoBoxEffectContext& context)
{
    return context.faceEffectContext()->getFaceObjects();
}

QRect pixelBox(std::vector<fm::FaceObject> const& faces, QSize frame)
{
    double left = 1, top = 1, right = 0, bottom = 0;
    for (fm::FaceObject const& face : faces)
        for (fm::TPoint<double> const& point : face.points) {
            left = std::min(left, point.x);
            right = std::max(right, point.x);
            top = std::min(top, point.y);
            bottom = std::max(bottom, point.y);
        }
    return QRect(QPoint(int(left * frame.width()), int(top * frame.height())),
                 QPoint(int(right * frame.width()), int(bottom * frame.height())));
}

QRgb blueTint(QRgb pixel)
{
    return qRgb(qRed(pixel) / 2, qGreen(pixel) / 2, (qBlue(pixel) + 255) / 2);
}

bool closeTo(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The pivots of the face's landmarks in a picture laid over the given pixel rectangle.
std::vector<Point> pivotsIn(fm::FaceObject const& face, QRectF const& picture, QSize frame)
{
    std::vector<Point> pivots;
    for (fm::TPoint<double> const& point : face.points)
        pivots.push_back({std::clamp((point.x * frame.width() - picture.x()) / picture.width(), 0.0, 1.0),
                          std::clamp((point.y * frame.height() - picture.y()) / picture.height(), 0.0, 1.0)});
    return pivots;
}

std::unique_ptr<vzv2::FaceMaskEffect> effectOf(QString const& path)
{
    return std::make_unique<vzv2::FaceMaskEffect>(core::video::effects::EffectHash(), path);
}

// Where the tuning's mask mesh lies on the face, painted apart from the code under test.
QImage meshCoverage(fm::FaceObject const& face, QSize size)
{
    std::vector<unsigned> const& indexes = FaceEffectContext::shapePredictor()->getFaceMaskIndexes();
    QImage coverage(size, QImage::Format_ARGB32);
    coverage.fill(Qt::transparent);
    QPainter painter(&coverage);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (std::size_t i = 0; i + 2 < indexes.size(); i += 3) {
        QPointF triangle[3];
        for (int k = 0; k < 3; ++k) {
            fm::TPoint<double> const& point = face.points[indexes[i + std::size_t(k)]];
            triangle[k] = QPointF(point.x * size.width(), point.y * size.height());
        }
        painter.drawPolygon(triangle, 3);
    }
    return coverage;
}

// Whether every (all) or any (!all) pixel within the radius is covered.
bool covered(QImage const& coverage, int x, int y, int radius, bool all)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            int const px = std::clamp(x + dx, 0, coverage.width() - 1);
            int const py = std::clamp(y + dy, 0, coverage.height() - 1);
            bool const on = qAlpha(coverage.pixel(px, py)) > 0;
            if (all && !on)
                return false;
            if (!all && on)
                return true;
        }
    return all;
}

int changedOutside(QImage const& before, QImage const& after, QRect const& region)
{
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (!region.contains(x, y) && before.pixel(x, y) != after.pixel(x, y))
                ++changed;
    return changed;
}

TEST(FaceMaskDraw, TintedCropOfTheFaceTintsOnlyInsideTheMesh)
{
    // Made first so that it outlives the effect, whose renderer is released on it.
    EngineContext engine;
    QImage const original = face_fixtures::movingFrame(0);
    VideoBoxEffectContext context;
    auto const tracked = trackedFace(context, original);
    ASSERT_TRUE(tracked) << "no face in the fixture";
    QRect const faceRect = pixelBox({*tracked}, original.size());

    QImage mask = original.copy(faceRect);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            mask.setPixel(x, y, blueTint(mask.pixel(x, y)));
    vzv2_face_fixtures::Packages packages;
    auto const effect = effectOf(packages.makeOne(maskPackage(
        properties({{"face_mask_data", maskData(pivotsJson(pivotsIn(*tracked, faceRect, original.size())))}}),
        pngOf(mask))));

    QImage frame = original;
    context.update(&frame);
    effect->draw(&frame, &context);
    test_support::keepPicture(frame, QStringLiteral("vzv2_face_mask_tinted_fixture"));
    fm::FaceObject const face = faceOfLastFrame(context);
    ASSERT_EQ(face.points.size(), 75u);
    QRect const drawnRect = pixelBox({face}, original.size());
    QImage const coverage = meshCoverage(face, original.size());

    EXPECT_EQ(changedOutside(original, frame, drawnRect.adjusted(-1, -1, 1, 1)), 0);
    int inside = 0;
    int tintedInside = 0;
    int changedOffMesh = 0;
    for (int y = drawnRect.top(); y <= drawnRect.bottom(); ++y)
        for (int x = drawnRect.left(); x <= drawnRect.right(); ++x) {
            QRgb const was = original.pixel(x, y);
            QRgb const now = frame.pixel(x, y);
            if (covered(coverage, x, y, 2, true)) {
                ++inside;
                tintedInside += closeTo(now, blueTint(was), 16) ? 1 : 0;
            } else if (!covered(coverage, x, y, 2, false)) {
                changedOffMesh += now != was;
            }
        }
    EXPECT_EQ(changedOffMesh, 0);
    ASSERT_GT(inside, 5000);
    EXPECT_GE(tintedInside, inside * 95 / 100) << tintedInside << " of " << inside;
}

// The mouth's corners pushed apart along the line through them: the picture moves inside the faces' rectangle and
// nowhere else, and no mask is laid.
TEST(FaceMaskDraw, DeformationWarpsOnlyTheFace)
{
    EngineContext engine;
    QImage const original = face_fixtures::movingFrame(0);
    VideoBoxEffectContext context;
    ASSERT_TRUE(trackedFace(context, original)) << "no face in the fixture";
    vzv2_face_fixtures::Packages packages;
    auto const effect = effectOf(
        packages.makeOne(maskPackage(properties({{"face_deformations",
                                                  R"({"line_indexes": [{"name": "mouth", "line_indexes": [48, 54]}],
              "point_modifications": [
                {"index": 48, "name_of_line": "mouth", "modification": {"x": 1.6, "y": 1}, "new_length": 1},
                {"index": 54, "name_of_line": "mouth", "modification": {"x": 1.6, "y": 1}, "new_length": 1}]})"}}))));

    QImage frame = original;
    context.update(&frame);
    effect->draw(&frame, &context);
    test_support::keepPicture(frame, QStringLiteral("vzv2_face_mask_warped_fixture"));
    fm::FaceObject const face = faceOfLastFrame(context);
    ASSERT_EQ(face.points.size(), 75u);

    // Faces A (deformed) and B (as tracked): the rectangle the renderer reads back holds A.
    QRect const faceRect = pixelBox({face}, original.size()).adjusted(-2, -2, 2, 2);
    EXPECT_EQ(changedOutside(original, frame, faceRect), 0);
    int changedNearMouth = 0;
    QPointF const corner(face.points[48].x * original.width(), face.points[48].y * original.height());
    for (int y = int(corner.y()) - 15; y <= int(corner.y()) + 15; ++y)
        for (int x = int(corner.x()) - 40; x <= int(corner.x()) + 10; ++x)
            changedNearMouth += !closeTo(frame.pixel(x, y), original.pixel(x, y), 6);
    EXPECT_GT(changedNearMouth, 50);
    // Far from the mouth the warp is the identity: the forehead stays as it was.
    QPointF const forehead(face.points[72].x * original.width(), face.points[72].y * original.height() + 10);
    EXPECT_TRUE(closeTo(frame.pixel(forehead.toPoint()), original.pixel(forehead.toPoint()), 6));
}

// A plain blue mask whose picture reaches half the face's size beyond the landmarks on every side: without a ring
// it stays on the landmarks' mesh, with need_extra_rect it reaches the picture's outline, stretched it fills the
// frame; need_extra_rect given as 1 is no ring.
TEST(FaceMaskDraw, RingExtendsTheMeshToTheMaskOrTheFrame)
{
    QImage const original = face_fixtures::movingFrame(0);
    VideoBoxEffectContext context;
    auto const tracked = trackedFace(context, original);
    ASSERT_TRUE(tracked) << "no face in the fixture";
    QRect const box = pixelBox({*tracked}, original.size());
    QRectF const picture(box.x() - box.width() / 2.0, box.y() - box.height() / 2.0, box.width() * 2.0,
                         box.height() * 2.0);
    std::string const mask = maskData(pivotsJson(pivotsIn(*tracked, picture, original.size())));
    QByteArray const blue = pngOf(effects_test::filledImage(64, 64, Qt::blue));

    struct Case
    {
        char const* name;
        std::string flags;
        bool beyondLandmarks;
        bool frameCorners;
    };
    std::vector<Case> const cases = {
        {"no ring", "", false, false},
        {"need_extra_rect 1", R"("need_extra_rect": 1, )", false, false},
        {"need_extra_rect", R"("need_extra_rect": true, )", true, false},
        {"stretch only", R"("stretch_extra_rect_on_whole_frame": true, )", true, true},
    };
    vzv2_face_fixtures::Packages packages;
    std::vector<std::vector<Member>> layouts;
    for (Case const& c : cases)
        layouts.push_back(maskPackage("{" + c.flags + "\"face_mask_data\": " + mask + "}", blue));
    auto const paths = packages.make(layouts);

    EngineContext engine;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Case const& c = cases[i];
        SCOPED_TRACE(c.name);
        auto const effect = effectOf(paths[i]);
        QImage frame = original;
        context.update(&frame);
        effect->draw(&frame, &context);
        test_support::keepPicture(frame,
                                  QStringLiteral("vzv2_face_mask_ring_%1").arg(QString(c.name).replace(' ', '_')));
        QRect const landmarks = pixelBox({faceOfLastFrame(context)}, original.size()).adjusted(-2, -2, 2, 2);
        int blueBeyond = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                blueBeyond += !landmarks.contains(x, y) && closeTo(frame.pixel(x, y), qRgb(0, 0, 255), 8);
        if (c.beyondLandmarks) {
            EXPECT_GT(blueBeyond, landmarks.width() * landmarks.height() / 4);
        } else {
            EXPECT_EQ(changedOutside(original, frame, landmarks), 0);
        }
        int blueCorners = 0;
        for (QPoint const corner : {QPoint(1, 1), QPoint(frame.width() - 2, 1), QPoint(1, frame.height() - 2),
                                    QPoint(frame.width() - 2, frame.height() - 2)})
            blueCorners += closeTo(frame.pixel(corner), qRgb(0, 0, 255), 8);
        EXPECT_EQ(blueCorners, c.frameCorners ? 4 : 0);
        if (!c.frameCorners) {
            EXPECT_EQ(frame.pixel(1, 1), original.pixel(1, 1));
        }
    }
}

// A mask whose picture is red around a blue middle that the landmarks span, with one pivot more than there are
// landmarks: the ring still takes the picture's edges, so beyond the landmarks the face's surroundings are red and
// the blue stays on the face.
TEST(FaceMaskDraw, ExtraPivotsDoNotShiftTheRing)
{
    EngineContext engine;
    QImage const original = face_fixtures::movingFrame(0);
    VideoBoxEffectContext context;
    auto const tracked = trackedFace(context, original);
    ASSERT_TRUE(tracked) << "no face in the fixture";
    QRect const box = pixelBox({*tracked}, original.size());
    QRectF const picture(box.x() - box.width() / 2.0, box.y() - box.height() / 2.0, box.width() * 2.0,
                         box.height() * 2.0);
    std::vector<Point> pivots = pivotsIn(*tracked, picture, original.size());
    pivots.push_back({0.5, 0.5});
    QImage framed(64, 64, QImage::Format_ARGB32);
    framed.fill(Qt::red);
    {
        QPainter painter(&framed);
        painter.fillRect(16, 16, 32, 32, Qt::blue);
    }
    vzv2_face_fixtures::Packages packages;
    auto const effect = effectOf(packages.makeOne(maskPackage(
        properties({{"need_extra_rect", "true"}, {"face_mask_data", maskData(pivotsJson(pivots))}}), pngOf(framed))));

    QImage frame = original;
    context.update(&frame);
    effect->draw(&frame, &context);
    test_support::keepPicture(frame, QStringLiteral("vzv2_face_mask_ring_extra_pivot"));
    QRect const landmarks = pixelBox({faceOfLastFrame(context)}, original.size()).adjusted(-6, -6, 6, 6);
    int blueBeyond = 0;
    int redBeyond = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (!landmarks.contains(x, y)) {
                blueBeyond += closeTo(frame.pixel(x, y), qRgb(0, 0, 255), 40);
                redBeyond += closeTo(frame.pixel(x, y), qRgb(255, 0, 0), 40);
            }
    EXPECT_GT(redBeyond, landmarks.width() * landmarks.height() / 4);
    EXPECT_LT(blueBeyond, redBeyond / 50);
}

// A sprite sheet of two cells, blue then red, shown one cell at a time: the whole face takes the colour of one cell,
// never both halves of the sheet.
TEST(FaceMaskDraw, AnimatedMaskShowsOneCellOnTheFace)
{
    EngineContext engine;
    QImage const original = face_fixtures::movingFrame(0);
    VideoBoxEffectContext context;
    auto const tracked = trackedFace(context, original);
    ASSERT_TRUE(tracked) << "no face in the fixture";
    QRect const box = pixelBox({*tracked}, original.size());
    QImage sheet(128, 64, QImage::Format_ARGB32);
    sheet.fill(Qt::blue);
    {
        QPainter painter(&sheet);
        painter.fillRect(64, 0, 64, 64, Qt::red);
    }
    vzv2_face_fixtures::Packages packages;
    auto const effect = effectOf(packages.makeOne(maskPackage(
        properties(
            {{"face_mask_data",
              maskData(
                  pivotsJson(pivotsIn(*tracked, box, original.size())),
                  R"(, "animation": {"type": "discrete", "frame_width": 0.5, "frame_height": 1, "frame_per_second": 1, "frame_count": 2})")}}),
        pngOf(sheet))));

    QImage frame = original;
    context.update(&frame);
    effect->draw(&frame, &context);
    test_support::keepPicture(frame, QStringLiteral("vzv2_face_mask_sprite_cell"));
    fm::FaceObject const face = faceOfLastFrame(context);
    ASSERT_EQ(face.points.size(), 75u);
    QImage const coverage = meshCoverage(face, original.size());
    int blue = 0;
    int red = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (covered(coverage, x, y, 2, true)) {
                blue += closeTo(frame.pixel(x, y), qRgb(0, 0, 255), 8);
                red += closeTo(frame.pixel(x, y), qRgb(255, 0, 0), 8);
            }
    EXPECT_GT(std::max(blue, red), 5000);
    EXPECT_EQ(std::min(blue, red), 0) << blue << " blue, " << red << " red";
}

// Backgrounds "has_face" green, foregrounds "has_not_face" red then "always" yellow: with the face the frame is
// green around the mask and the foreground walk stops at once; without it the backgrounds stop at once and the
// frame ends yellow. Without an OpenGL context the mask is left out and the grounds are painted on every frame.
TEST(FaceMaskDraw, GroundsFollowTheFaceWithAndWithoutOpenGL)
{
    QImage const original = face_fixtures::movingFrame(0);
    VideoBoxEffectContext context;
    auto const tracked = trackedFace(context, original);
    ASSERT_TRUE(tracked) << "no face in the fixture";
    QRect const box = pixelBox({*tracked}, original.size());
    vzv2_face_fixtures::Packages packages;
    std::vector<Member> const layout =
        maskPackage(properties({{"face_mask_data", maskData(pivotsJson(pivotsIn(*tracked, box, original.size())))},
                                {"backgrounds", "[" + ground("has_face", 0, "green") + "]"},
                                {"foregrounds",
                                 "[" + ground("has_not_face", 0, "red") + ", " + ground("always", 1, "yellow") + "]"}}),
                    pngOf(effects_test::filledImage(64, 64, Qt::blue)));
    auto const paths = packages.make({layout, layout});
    QRgb const green = QColor("green").rgb();
    QRgb const yellow = QColor("yellow").rgb();
    QImage const faceless = face_fixtures::emptyFrame();

    struct Case
    {
        char const* name;
        bool withOpenGL;
    };
    for (Case const c : {Case{"OpenGL", true}, Case{"no OpenGL", false}}) {
        SCOPED_TRACE(c.name);
        std::optional<EngineContext> engine;
        if (c.withOpenGL)
            engine.emplace();
        auto const effect = effectOf(paths[c.withOpenGL ? 0 : 1]);
        // The faceless frames of the case before lost the face: found again first.
        ASSERT_TRUE(trackedFace(context, original));
        for (int round = 0; round < 2; ++round) {
            QImage frame = original;
            context.update(&frame);
            effect->draw(&frame, &context);
            ASSERT_EQ(faceOfLastFrame(context).points.size(), 75u);
            if (round == 0)
                test_support::keepPicture(
                    frame, QStringLiteral("vzv2_face_mask_grounds_face_%1").arg(c.withOpenGL ? "opengl" : "no_opengl"));
            EXPECT_EQ(frame.pixel(1, 1), green);
            QPoint const middle = box.center();
            bool const blue = closeTo(frame.pixel(middle), qRgb(0, 0, 255), 8);
            EXPECT_EQ(blue, c.withOpenGL);
            if (!c.withOpenGL) {
                EXPECT_EQ(frame.pixel(middle), green);
            }
        }
        // The tracker lets the face go when it next looks for it, by its own cadence (processor time, so later on
        // a loaded machine): faceless frames until then, painted by whichever rule the face context gives.
        for (int round = 0; round < 200 && !faceOfLastFrame(context).points.empty(); ++round) {
            QImage empty = faceless;
            context.update(&empty);
            effect->draw(&empty, &context);
        }
        ASSERT_TRUE(faceOfLastFrame(context).points.empty()) << "the face outlived 200 faceless frames";
        for (int round = 0; round < 2; ++round) {
            QImage empty = faceless;
            context.update(&empty);
            effect->draw(&empty, &context);
            EXPECT_EQ(empty.pixel(1, 1), yellow);
            EXPECT_EQ(empty.pixel(empty.width() / 2, empty.height() / 2), yellow);
        }
    }
}

// What a damaged package or a face leaving the frame does to the drawing: nothing drawn, never a failure.
TEST(FaceMaskDraw, DamagedInputDrawsNothing)
{
    QImage const original = face_fixtures::movingFrame(0);
    VideoBoxEffectContext context;
    auto const tracked = trackedFace(context, original);
    ASSERT_TRUE(tracked) << "no face in the fixture";
    QRect const box = pixelBox({*tracked}, original.size());
    std::string const mask = maskData(pivotsJson(pivotsIn(*tracked, box, original.size())));
    vzv2_face_fixtures::Packages packages;
    auto const paths = packages.make({
        maskPackage(properties({{"face_mask_data", mask}}), "not a picture"),
        maskPackage(properties({{"face_mask_data", mask}}), vzv2_face_fixtures::claimingPng(100000, 100000)),
        maskPackage(properties({{"face_mask_data", mask}}), pngOf(effects_test::filledImage(64, 64, Qt::blue))),
    });

    EngineContext engine;
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto const effect = effectOf(paths[i]);
        for (int round = 0; round < 2; ++round) {
            QImage frame = original;
            context.update(&frame);
            EXPECT_NO_THROW(effect->draw(&frame, &context));
            EXPECT_TRUE(frame == original);
        }
    }

    // Frames the effect cannot draw on and a missing context are passed over.
    auto const effect = effectOf(paths[2]);
    effect->draw(nullptr, &context);
    QImage null;
    effect->draw(&null, &context);
    QImage frame = original;
    effect->draw(&frame, nullptr);
    EXPECT_TRUE(frame == original);
    QImage indexed = original.convertToFormat(QImage::Format_Indexed8);
    QImage const indexedBefore = indexed;
    context.update(&indexed);
    EXPECT_NO_THROW(effect->draw(&indexed, &context));
    EXPECT_TRUE(indexed == indexedBefore);

    // The face slides out of the frame to the right, a few pixels a frame so the tracker keeps it while its
    // landmarks cross the edge: the mask is cut at the edge or left out, never a failure.
    ASSERT_TRUE(trackedFace(context, face_fixtures::movingFrame(560, {1, 0})));
    int acrossTheEdge = 0;
    for (int i = 0; i < 32; ++i) {
        QImage leaving = face_fixtures::movingFrame(560 + 4 * i, {1, 0});
        QImage const before = leaving;
        context.update(&leaving);
        EXPECT_NO_THROW(effect->draw(&leaving, &context));
        fm::FaceObject const face = faceOfLastFrame(context);
        if (face.points.empty()) {
            EXPECT_TRUE(leaving == before);
            continue;
        }
        EXPECT_EQ(changedOutside(before, leaving, pixelBox({face}, before.size()).adjusted(-2, -2, 2, 2)), 0);
        bool const across = std::any_of(face.points.begin(), face.points.end(),
                                        [](fm::TPoint<double> const& point) { return point.x > 1; });
        if (across && acrossTheEdge++ == 0)
            test_support::keepPicture(leaving, QStringLiteral("vzv2_face_mask_leaving_the_frame"));
    }
    EXPECT_GT(acrossTheEdge, 0);
}

// Destroyed on another thread, the effect hands its renderer to the drawing thread's context: its OpenGL objects
// stay until that thread runs its jobs, and are released there.
TEST(FaceMaskDraw, RendererIsReleasedOnTheDrawingThread)
{
    vzv2_face_fixtures::Packages packages;
    QString const path =
        packages.makeOne(maskPackage(properties({{"face_mask_data", maskData(pivotsJson(gridPivots()))}}),
                                     pngOf(effects_test::filledImage(64, 64, Qt::blue))));
    EngineContext engine;
    std::atomic<int> posted{0};
    core::misc::ThreadContext jobs([&] { ++posted; });
    VideoBoxEffectContext context;
    context.setThreadContext(&jobs);

    auto effect = effectOf(path);
    QImage frame = face_fixtures::emptyFrame(320, 240);
    context.update(&frame);
    effect->draw(&frame, &context);
    std::shared_ptr<fm::SharedGLBufferKeeper> const keeper = fm::SharedGLBufferKeeper::shared();
    ASSERT_EQ(keeper->painterCount(), 1);

    std::thread elsewhere([&] { effect.reset(); });
    elsewhere.join();
    EXPECT_EQ(posted.load(), 1);
    EXPECT_EQ(keeper->painterCount(), 1);
    jobs.processEvents();
    EXPECT_EQ(keeper->painterCount(), 0);
}

} // namespace face_mask_draw_test
