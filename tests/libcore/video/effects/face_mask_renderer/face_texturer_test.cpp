// The face-mask texturer on a real OpenGL 3.3 context (Mesa under Xvfb): what it refuses to build (and that it
// frees the animation it was given then), a tinted mask laid on a face mesh, a deformation that moves the picture
// with the landmarks, faces that leave the frame, and the framebuffer the texturers share.

#include "libcore/video/effects/face_mask/opengl_animated_face_texturer.h"
#include "libcore/video/effects/face_mask/shared_gl_buffer_keeper.h"
#include "libcore/video/effects/vzv2/face/atlas_animation_delegate.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/gl/video_thread_gl_context.h"

#include "tests/libcore/video/effects/face_mask/engine_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>
#include <QThread>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fm = core::video::effects::face_modifications;

VZ_USE_TEST_MAIN(gl_application);

namespace face_texturer_test {

using EngineContext = face_mask_test_support::EngineContext;

// A still mask that counts its own destruction, so a test sees the texturer freed what it was given.
class CountedDelegate : public fm::AtlasFakeAnimationDelegate
{
public:
    explicit CountedDelegate(int* destroyed) : m_destroyed(destroyed) {}
    ~CountedDelegate() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

constexpr int kRows = 5;
constexpr int kColumns = 15; // 75 points, as many as the tracker gives

// A trapezoid face: 5 rows of 15 points from y = top to top + 0.4, the top row 0.4 wide at x = left, the bottom row
// half as wide and centred, so its rectangle holds corners the mesh does not cover.
fm::FaceObject trapezoidFace(double left = 0.3, double top = 0.3)
{
    fm::FaceObject face;
    for (int r = 0; r < kRows; ++r) {
        double const inset = 0.1 * r / (kRows - 1);
        double const x0 = left + inset;
        double const x1 = left + 0.4 - inset;
        for (int c = 0; c < kColumns; ++c)
            face.points.push_back({x0 + (x1 - x0) * c / (kColumns - 1), top + 0.4 * r / (kRows - 1)});
    }
    return face;
}

std::vector<std::uint32_t> gridIndices()
{
    std::vector<std::uint32_t> indices;
    for (int r = 0; r + 1 < kRows; ++r)
        for (int c = 0; c + 1 < kColumns; ++c) {
            std::uint32_t const a = std::uint32_t(r * kColumns + c);
            std::uint32_t const b = a + 1;
            std::uint32_t const d = a + kColumns;
            std::uint32_t const e = d + 1;
            indices.insert(indices.end(), {a, b, d, b, e, d});
        }
    return indices;
}

// An opaque picture whose colours change smoothly in both directions, so a moved pixel is told by its value.
QImage gradientFrame(int width = 320, int height = 240)
{
    QImage frame(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame.setPixel(x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1), 60));
    return frame;
}

QRgb tinted(QRgb pixel)
{
    return qRgb(qRed(pixel) / 2, qGreen(pixel) / 2, (qBlue(pixel) + 255) / 2);
}

// The frame's crop under the face's rectangle, tinted blue; the face's points in the crop's texture space.
struct TintedMask
{
    QImage image;
    std::vector<fm::TPoint<double>> pivots;
};

TintedMask tintedMask(QImage const& frame, fm::FaceObject const& face)
{
    QRect const crop(int(0.3 * frame.width()), int(0.3 * frame.height()), int(0.4 * frame.width()),
                     int(0.4 * frame.height()));
    TintedMask mask;
    mask.image = frame.copy(crop);
    for (int y = 0; y < mask.image.height(); ++y)
        for (int x = 0; x < mask.image.width(); ++x)
            mask.image.setPixel(x, y, tinted(mask.image.pixel(x, y)));
    for (fm::TPoint<double> const& point : face.points)
        mask.pivots.push_back({(point.x - 0.3) / 0.4, (point.y - 0.3) / 0.4});
    return mask;
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && qAlpha(a) == qAlpha(b);
}

// Whether (x, y), in fractions of the frame, lies inside the trapezoid of trapezoidFace(0.3, 0.3).
bool insideTrapezoid(double x, double y)
{
    if (y < 0.3 || y > 0.7)
        return false;
    double const inset = 0.1 * (y - 0.3) / 0.4;
    return x >= 0.3 + inset && x <= 0.7 - inset;
}

class FaceTexturerTest : public testing::Test
{
protected:
    void SetUp() override { m_engine = std::make_unique<EngineContext>(); }
    void TearDown() override { m_engine.reset(); }

    std::unique_ptr<fm::OpenGLAnimatedFaceTexturer> maskTexturer(TintedMask const& mask)
    {
        return std::make_unique<fm::OpenGLAnimatedFaceTexturer>(gridIndices(), mask.image, mask.pivots,
                                                                new fm::AtlasFakeAnimationDelegate, true, false);
    }

    std::unique_ptr<EngineContext> m_engine;
};

TEST_F(FaceTexturerTest, RefusedConstructionsFreeTheirAnimation)
{
    fm::FaceObject const face = trapezoidFace();
    std::vector<fm::TPoint<double>> const pivots(face.points.size(), fm::TPoint<double>{0.5, 0.5});
    std::vector<fm::TPoint<double>> const tooFew(pivots.begin(), pivots.end() - 1);
    QImage const mask = gradientFrame(16, 16);
    struct Case
    {
        char const* name;
        std::vector<std::uint32_t> indices;
        std::vector<fm::TPoint<double>> pivots;
        bool needMask;
        bool needDeformate;
        bool logicError;
        std::string what;
    };
    Case const cases[] = {
        {"too few pivots", gridIndices(), tooFew, true, false, false, "Too few points"},
        {"neither pass", gridIndices(), pivots, false, false, true,
         "needMask or needDeformate not must be false in same time."},
        {"no mesh", {}, pivots, true, false, false, "No mesh indices"},
        {"broken triangle", {0, 1}, pivots, true, false, false, "Mesh indices are not whole triangles"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        int destroyed = 0;
        try {
            fm::OpenGLAnimatedFaceTexturer texturer(c.indices, mask, c.pivots, new CountedDelegate(&destroyed),
                                                    c.needMask, c.needDeformate);
            ADD_FAILURE() << "built";
        } catch (std::logic_error const& error) {
            EXPECT_EQ(error.what(), c.what);
            EXPECT_EQ(c.logicError, dynamic_cast<std::runtime_error const*>(&error) == nullptr);
        } catch (std::exception const& error) {
            EXPECT_EQ(error.what(), c.what);
            EXPECT_FALSE(c.logicError);
        }
        EXPECT_EQ(destroyed, 1);
    }

    // Fewer pivots are enough when only deforming, and a built texturer frees its animation when it goes.
    int destroyed = 0;
    {
        fm::OpenGLAnimatedFaceTexturer texturer(gridIndices(), QImage(), {}, new CountedDelegate(&destroyed), false,
                                                true);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(FaceTexturerWithoutContextTest, RefusesAndFreesItsAnimation)
{
    ASSERT_FALSE(core::video::opengl::VideoThreadGlContext::instance()->isInitialized());
    int destroyed = 0;
    fm::FaceObject const face = trapezoidFace();
    try {
        fm::OpenGLAnimatedFaceTexturer texturer(gridIndices(), gradientFrame(16, 16),
                                                std::vector<fm::TPoint<double>>(75), new CountedDelegate(&destroyed),
                                                true, false);
        ADD_FAILURE() << "built";
    } catch (std::runtime_error const& error) {
        EXPECT_STREQ(error.what(), "Functions init failed");
    }
    EXPECT_EQ(destroyed, 1);
}

TEST_F(FaceTexturerTest, TintedMaskColoursTheMeshAndNothingOutsideTheFace)
{
    QImage const original = gradientFrame();
    fm::FaceObject const face = trapezoidFace();
    TintedMask const mask = tintedMask(original, face);
    auto texturer = maskTexturer(mask);

    QImage frame = original;
    ASSERT_TRUE(texturer->drawFaceObjects(&frame, {face}, {face}));
    test_support::keepPicture(frame, QStringLiteral("face_mask_tinted"));

    int tintedInside = 0;
    int insideMesh = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            double const fx = (x + 0.5) / frame.width();
            double const fy = (y + 0.5) / frame.height();
            QRgb const was = original.pixel(x, y);
            QRgb const now = frame.pixel(x, y);
            // One pixel of leeway along the mesh's edges, where rasterisation decides.
            bool const clearlyInside =
                insideTrapezoid(fx - 1.5 / frame.width(), fy) && insideTrapezoid(fx + 1.5 / frame.width(), fy) &&
                insideTrapezoid(fx, fy - 1.5 / frame.height()) && insideTrapezoid(fx, fy + 1.5 / frame.height());
            bool const clearlyOutside = !insideTrapezoid(fx - 1.5 / frame.width(), fy - 1.5 / frame.height()) &&
                                        !insideTrapezoid(fx + 1.5 / frame.width(), fy - 1.5 / frame.height()) &&
                                        !insideTrapezoid(fx - 1.5 / frame.width(), fy + 1.5 / frame.height()) &&
                                        !insideTrapezoid(fx + 1.5 / frame.width(), fy + 1.5 / frame.height());
            if (clearlyInside) {
                ++insideMesh;
                if (near(now, tinted(was), 6))
                    ++tintedInside;
            } else if (clearlyOutside) {
                ASSERT_EQ(now, was) << "changed outside the mesh at " << x << ", " << y;
            }
        }
    ASSERT_GT(insideMesh, 1000);
    EXPECT_GE(tintedInside, insideMesh * 99 / 100) << tintedInside << " of " << insideMesh;

    // Drawn again on a fresh frame, the mask gives the same picture: nothing is left over from the first draw.
    QImage again = original;
    ASSERT_TRUE(texturer->drawFaceObjects(&again, {face}, {face}));
    EXPECT_EQ(again, frame);
}

TEST_F(FaceTexturerTest, FacesLeavingTheFrameAreSkippedOrClamped)
{
    QImage const original = gradientFrame();
    fm::FaceObject const face = trapezoidFace();
    auto texturer = maskTexturer(tintedMask(original, face));

    struct Case
    {
        char const* name;
        std::vector<fm::FaceObject> faces;
    };
    Case const skipped[] = {
        {"right of the frame", {trapezoidFace(1.2, 0.3)}}, {"below the frame", {trapezoidFace(0.3, 1.1)}},
        {"above and left", {trapezoidFace(-0.9, -0.8)}},   {"no faces", {}},
        {"a face without points", {fm::FaceObject{}}},
    };
    for (Case const& c : skipped) {
        SCOPED_TRACE(c.name);
        QImage frame = original;
        EXPECT_FALSE(texturer->drawFaceObjects(&frame, c.faces, c.faces));
        EXPECT_EQ(frame, original);
    }

    // Half outside on the right: drawn, read back only inside the frame.
    fm::FaceObject const half = trapezoidFace(0.8, 0.3);
    QImage frame = original;
    ASSERT_TRUE(texturer->drawFaceObjects(&frame, {half}, {half}));
    test_support::keepPicture(frame, QStringLiteral("face_mask_half_outside"));
    EXPECT_EQ(frame.copy(0, 0, int(0.8 * frame.width()) - 1, frame.height()),
              original.copy(0, 0, int(0.8 * frame.width()) - 1, frame.height()));
    EXPECT_NE(frame, original);

    // A frame of no use to OpenGL is left alone.
    QImage indexed = original.convertToFormat(QImage::Format_Indexed8);
    QImage const indexedBefore = indexed;
    EXPECT_FALSE(texturer->drawFaceObjects(&indexed, {face}, {face}));
    EXPECT_EQ(indexed, indexedBefore);
    EXPECT_FALSE(texturer->drawFaceObjects(nullptr, {face}, {face}));
}

TEST_F(FaceTexturerTest, FrameBeyondTheTextureLimitIsLeftAloneAndLoggedOnce)
{
    QImage const original = gradientFrame();
    fm::FaceObject const face = trapezoidFace();
    auto texturer = maskTexturer(tintedMask(original, face));
    GLint largest = 0;
    QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);

    QImage const wide = gradientFrame(int(largest) + 1, 2);
    std::string const logged = test_support::textLoggedBy([&] {
        for (int i = 0; i < 3; ++i) {
            QImage frame = wide;
            EXPECT_FALSE(texturer->drawFaceObjects(&frame, {face}, {face}));
            EXPECT_EQ(frame, wide);
        }
    });
    std::string const line = "A face mask was not drawn";
    std::size_t const first = logged.find(line);
    EXPECT_NE(first, std::string::npos) << logged;
    EXPECT_EQ(logged.find(line, first + 1), std::string::npos) << "logged more than once";

    // The refused frame left the shared objects usable.
    QImage frame = original;
    EXPECT_TRUE(texturer->drawFaceObjects(&frame, {face}, {face}));
    EXPECT_NE(frame, original);
    EXPECT_EQ(fm::SharedGLBufferKeeper::shared()->bufferWidth(), original.width());
}

TEST_F(FaceTexturerTest, DeformationMovesThePictureWithTheLandmarksOnlyInsideTheFace)
{
    // Another painter has drawn a larger frame first: the shared copy is larger than this frame.
    QImage const large = gradientFrame(640, 480);
    fm::FaceObject const face = trapezoidFace();
    auto other = maskTexturer(tintedMask(large, face));
    QImage largeFrame = large;
    ASSERT_TRUE(other->drawFaceObjects(&largeFrame, {face}, {face}));

    fm::OpenGLAnimatedFaceTexturer texturer(gridIndices(), QImage(), {}, new fm::AtlasFakeAnimationDelegate, false,
                                            true);
    // The middle row of landmarks moves down by 0.04 of the frame (less than half the rows' spacing, so no
    // triangle folds over); the rest stay.
    fm::FaceObject moved = face;
    for (int c = 0; c < kColumns; ++c)
        moved.points[std::size_t(2 * kColumns + c)].y += 0.04;

    QImage const original = gradientFrame();
    QImage frame = original;
    ASSERT_TRUE(texturer.drawFaceObjects(&frame, {moved}, {face}));
    test_support::keepPicture(frame, QStringLiteral("face_deformed"));

    // The picture that was under the row is now under its new place.
    int const x = frame.width() / 2;
    int const fromY = int(0.5 * frame.height());
    int const toY = int(0.54 * frame.height());
    EXPECT_TRUE(near(frame.pixel(x, toY), original.pixel(x, fromY), 3))
        << std::hex << frame.pixel(x, toY) << " against " << original.pixel(x, fromY);
    EXPECT_FALSE(near(frame.pixel(x, toY), original.pixel(x, toY), 3));

    // Nothing changes outside the face's rectangle, nor far from the moved point inside it.
    QRect const rect(int(0.3 * frame.width()), int(0.3 * frame.height()), int(0.4 * frame.width()) + 1,
                     int(0.4 * frame.height()) + 1);
    QRect const near_moved(int(0.3 * frame.width()), int(0.39 * frame.height()), int(0.4 * frame.width()) + 1,
                           int(0.22 * frame.height()) + 1);
    for (int py = 0; py < frame.height(); ++py)
        for (int px = 0; px < frame.width(); ++px) {
            QPoint const p(px, py);
            if (!rect.contains(p)) {
                ASSERT_EQ(frame.pixel(p), original.pixel(p)) << "outside the face at " << px << ", " << py;
            } else if (!near_moved.contains(p)) {
                ASSERT_TRUE(near(frame.pixel(p), original.pixel(p), 3)) << "away from the move at " << px << ", " << py;
            }
        }
}

TEST_F(FaceTexturerTest, SharedObjectsFollowTheLargestPainter)
{
    std::shared_ptr<fm::SharedGLBufferKeeper> const keeper = fm::SharedGLBufferKeeper::shared();
    QImage const original = gradientFrame(64, 48);
    fm::FaceObject const face = trapezoidFace();
    TintedMask const mask = tintedMask(original, face);
    auto first = maskTexturer(mask);
    auto second = maskTexturer(mask);
    ASSERT_EQ(fm::SharedGLBufferKeeper::shared(), keeper);
    EXPECT_EQ(keeper->painterCount(), 2);
    EXPECT_EQ(keeper->bufferWidth(), 1);
    EXPECT_EQ(keeper->bufferHeight(), 1);

    struct Step
    {
        fm::OpenGLAnimatedFaceTexturer* painter;
        int width;
        int height;
        int sharedWidth;
        int sharedHeight;
    };
    Step const steps[] = {
        {first.get(), 64, 48, 64, 48},
        {second.get(), 32, 80, 64, 80},
        {first.get(), 16, 16, 64, 80}, // a smaller frame changes nothing
        {second.get(), 100, 20, 100, 80},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(std::to_string(step.width) + "x" + std::to_string(step.height));
        QImage frame = gradientFrame(step.width, step.height);
        EXPECT_TRUE(step.painter->drawFaceObjects(&frame, {face}, {face}));
        EXPECT_EQ(keeper->bufferWidth(), step.sharedWidth);
        EXPECT_EQ(keeper->bufferHeight(), step.sharedHeight);
    }

    // The first painter drew at most 64 x 48; the second's requests go with it.
    second.reset();
    EXPECT_EQ(keeper->bufferWidth(), 64);
    EXPECT_EQ(keeper->bufferHeight(), 48);
    QImage frame = original;
    EXPECT_TRUE(first->drawFaceObjects(&frame, {face}, {face}));
    first.reset();
    EXPECT_EQ(keeper->painterCount(), 0);
    EXPECT_EQ(keeper->bufferWidth(), 1);
    EXPECT_EQ(keeper->bufferHeight(), 1);
}

TEST_F(FaceTexturerTest, SpriteSheetMaskShowsTheCellOfTheClock)
{
    // Two cells side by side, red then green, one a second; the clock moves when the test says.
    QImage sheet(64, 32, QImage::Format_ARGB32);
    sheet.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 64; ++x)
            sheet.setPixel(x, y, qRgb(0, 255, 0));
    std::uint64_t now = 0;
    fm::FaceObject const face = trapezoidFace();
    std::vector<fm::TPoint<double>> pivots;
    for (fm::TPoint<double> const& point : face.points)
        pivots.push_back({(point.x - 0.3) / 0.4, (point.y - 0.3) / 0.4});
    fm::OpenGLAnimatedFaceTexturer texturer(
        gridIndices(), sheet, pivots, new fm::DiscreteAtlasAnimationDelegate(0.5, 1.0, 1, 2, [&now] { return now; }),
        true, false);

    QImage const original = gradientFrame();
    struct Step
    {
        std::uint64_t microseconds;
        QRgb colour;
    };
    for (Step const step : {Step{0, qRgb(255, 0, 0)}, Step{999999, qRgb(255, 0, 0)}, Step{1000000, qRgb(0, 255, 0)},
                            Step{2000000, qRgb(255, 0, 0)}}) {
        SCOPED_TRACE(step.microseconds);
        now = step.microseconds;
        QImage frame = original;
        ASSERT_TRUE(texturer.drawFaceObjects(&frame, {face}, {face}));
        // Well inside the mesh, away from the cells' shared edge that linear filtering blends.
        EXPECT_EQ(frame.pixel(frame.width() / 2, frame.height() / 2), step.colour);
        EXPECT_EQ(frame.pixel(5, 5), original.pixel(5, 5));
    }
}

TEST_F(FaceTexturerTest, MaskBeyondTheTextureLimitIsScaledInThatDimensionOnly)
{
    GLint largest = 0;
    QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    // One pixel too wide and two rows high: a blue top row over a yellow bottom row,
    // which survive only when the height is left alone.
    QImage mask(int(largest) + 1, 2, QImage::Format_ARGB32);
    for (int x = 0; x < mask.width(); ++x) {
        mask.setPixel(x, 0, qRgb(0, 0, 255));
        mask.setPixel(x, 1, qRgb(255, 255, 0));
    }
    fm::FaceObject const face = trapezoidFace();
    std::vector<fm::TPoint<double>> pivots;
    for (fm::TPoint<double> const& point : face.points)
        pivots.push_back({(point.x - 0.3) / 0.4, 0.25 + 0.5 * (point.y - 0.3) / 0.4});
    fm::OpenGLAnimatedFaceTexturer texturer(gridIndices(), mask, pivots, new fm::AtlasFakeAnimationDelegate, true,
                                            false);
    QImage frame = gradientFrame();
    ASSERT_TRUE(texturer.drawFaceObjects(&frame, {face}, {face}));
    // Texture rows 0 and 1 cover v 0..0.5 and 0.5..1: the face's top is blue, its bottom yellow.
    EXPECT_EQ(frame.pixel(frame.width() / 2, int(0.32 * frame.height())), qRgb(0, 0, 255));
    EXPECT_EQ(frame.pixel(frame.width() / 2, int(0.68 * frame.height())), qRgb(255, 255, 0));
}

TEST_F(FaceTexturerTest, PassesTakeOnlyTheFacesTheyHave)
{
    QImage const original = gradientFrame();
    fm::FaceObject const face = trapezoidFace();
    fm::FaceObject const second = trapezoidFace(0.05, 0.05);
    auto mask = maskTexturer(tintedMask(original, face));

    // No faces to lay the mask on: the rectangle of A is read back untouched.
    QImage frame = original;
    EXPECT_TRUE(mask->drawFaceObjects(&frame, {face}, {}));
    EXPECT_EQ(frame, original);

    // A second face of B is masked too, but only A's rectangle comes back into the frame.
    frame = original;
    EXPECT_TRUE(mask->drawFaceObjects(&frame, {face}, {face, second}));
    QPoint const inSecond(int(0.25 * frame.width()), int(0.15 * frame.height()));
    EXPECT_EQ(frame.pixel(inSecond), original.pixel(inSecond));
    EXPECT_NE(frame.pixel(frame.width() / 2, frame.height() / 2),
              original.pixel(frame.width() / 2, frame.height() / 2));

    // Deformation over lists of unequal length moves only the common prefix: the second face of A, whose source in
    // B is missing, is drawn as it was.
    fm::OpenGLAnimatedFaceTexturer deform(gridIndices(), QImage(), {}, new fm::AtlasFakeAnimationDelegate, false, true);
    fm::FaceObject shifted = second;
    for (auto& point : shifted.points)
        point.y += 0.02;
    frame = original;
    EXPECT_TRUE(deform.drawFaceObjects(&frame, {face, shifted}, {face}));
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            ASSERT_TRUE(near(frame.pixel(x, y), original.pixel(x, y), 1)) << x << ", " << y;
}

} // namespace face_texturer_test
