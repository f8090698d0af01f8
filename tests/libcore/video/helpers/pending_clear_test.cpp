/*
 * Checks that a clear put off until the first draw is made when something of the old canvas would
 * show through, and dropped when the draw hides it all. Each parameterised case paints one draw
 * twice, on a canvas cleared at once and on a garbage-filled one with the clear pending, then
 * compares the pixels and counts the clears. The last test follows the count through a clear that
 * simply ends, one flushed twice, and one settled by a covering draw. In all of them the painter
 * must be gone before the clear it points to.
 */
#include "libcore/media/image_sample.h"
#include "libcore/video/helpers/band_pool.h"
#include "libcore/video/helpers/painter.h"
#include "libcore/video/helpers/pending_clear.h"
#include "libcore/video/layer_transform.h"
#include "tests/support/frame_compare.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <functional>
#include <memory>
#include <string>

namespace {

using core::media::ImageSample;
using core::video::LayerTransform;
using core::video::Rotation;
using core::video::ScaleBehavior;
using core::video::helpers::BandPool;
using core::video::helpers::Painter;
using core::video::helpers::PendingClear;

// Differs from kClearColour, so a canvas pixel that neither the clear nor the draw wrote shows up
// against the expected frame.
constexpr QRgb kGarbage = 0xff'ff'00'ffu;
QColor const kClearColour(20, 40, 60);

QImage opaquePicture(int width, int height, std::uint32_t seed)
{
    // Without an alpha channel: painted over anything, it hides it.
    return test_support::randomPremultipliedImage(width, height, seed, true).convertToFormat(QImage::Format_RGB32);
}

struct FirstDraw
{
    // Becomes part of the test's name, so it must be unique in the list and hold only letters,
    // digits and underscores.
    char const* name;
    // Called twice per test, for the expected and for the actual canvas, so it must paint the same
    // thing each time.
    std::function<void(Painter&)> draw;
    // Whether the draw replaces every pixel of the canvas, so that the clear can go.
    bool coversAll;
};

// Leaves the painter's opacity alone, so a case can set it before calling this.
void drawPicture(Painter& painter, QRectF const& target, QImage const& image, LayerTransform const& transform)
{
    painter.setLayerTransform(transform);
    painter.drawSample(target, std::make_shared<ImageSample>(image));
}

LayerTransform withBehaviour(ScaleBehavior behaviour, Rotation rotation = Rotation::None)
{
    LayerTransform transform;
    transform.scaleBehavior = behaviour;
    transform.rotation = rotation;
    return transform;
}

class PendingClearTest : public testing::TestWithParam<FirstDraw>
{
};

// The canvas the clear is put off on holds the frame before last (here: garbage); after the first draw it must be
// byte for byte the canvas cleared first and then drawn on, and the clear must have gone only where the draw hid it.
TEST_P(PendingClearTest, TheCanvasIsTheClearedOneDrawnOn)
{
    FirstDraw const& c = GetParam();
    BandPool pool(3);

    QImage expected(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    expected.fill(kClearColour);
    {
        Painter painter(&expected, &pool);
        c.draw(painter);
    }

    QImage actual(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    actual.fill(kGarbage);
    // Tells a dropped clear from one that was made: the pixels alone cannot, since a clear made
    // under a covering draw leaves the same frame.
    int clears = 0;
    {
        // The callback may run as late as the end of this object, so the counter and the canvas it
        // refers to are declared before it.
        PendingClear clear([&] {
            ++clears;
            actual.fill(kClearColour);
        });
        {
            Painter painter(&actual, &pool);
            painter.setPendingClear(&clear);
            c.draw(painter);
        }
        // Has to be asked while the object still lives: its end makes a clear that is still
        // pending, which would hide a draw that never settled it.
        EXPECT_EQ(clear.isPending(), false) << "the draw neither made the clear nor found it needless";
    }

    // Counted after the scope, so that a clear made only at the end is included. The fitted
    // picture with bars must give 1, the stretched opaque one 0.
    EXPECT_EQ(clears, c.coversAll ? 0 : 1);
    for (int y = 0; y < expected.height(); ++y) {
        auto const* const e = reinterpret_cast<QRgb const*>(expected.constScanLine(y));
        auto const* const a = reinterpret_cast<QRgb const*>(actual.constScanLine(y));
        for (int x = 0; x < expected.width(); ++x)
            ASSERT_EQ(a[x], e[x]) << "first difference at (" << x << ", " << y << ")";
    }
}

// Built at the first call and then reused, as many of the cases draw it and each draws it twice.
QImage const& wide()
{
    static QImage const picture = opaquePicture(1920, 1080, 31);
    return picture;
}

// Narrower in shape than the canvas: fitted into 1920x1080 it becomes 1440x1080, which leaves 480
// columns uncovered.
QImage const& fourByThree()
{
    static QImage const picture = opaquePicture(1024, 768, 32);
    return picture;
}

// Exactly twice the canvas in both directions, so fitting it halves it and leaves no bars.
QImage const& uhd()
{
    static QImage const picture = opaquePicture(3840, 2160, 33);
    return picture;
}

QRectF const kFrame(0, 0, 1920, 1080);

INSTANTIATE_TEST_SUITE_P(
    FirstDraws, PendingClearTest,
    testing::Values(
        FirstDraw{"OpaqueFrameFillingPicture",
                  [](Painter& p) { drawPicture(p, kFrame, wide(), withBehaviour(ScaleBehavior::Stretch)); }, true},
        FirstDraw{"OpaquePictureOverhangingEveryEdgeAtFractions",
                  [](Painter& p) {
                      // Reaches from -0.4 to 1920.7 across and from -0.6 to 1080.7 down, so even
                      // the outermost pixels lie wholly inside the target.
                      drawPicture(p, QRectF(-0.4, -0.6, 1921.1, 1081.3), wide(), withBehaviour(ScaleBehavior::Fill));
                  },
                  true},
        // Halved by the scaler a few rows at a time: the pieces must add up to the whole canvas.
        FirstDraw{"OpaquePictureAtHalfSize",
                  [](Painter& p) { drawPicture(p, kFrame, uhd(), withBehaviour(ScaleBehavior::Fit)); }, true},
        FirstDraw{"OpaquePictureZoomedAndPanned",
                  [](Painter& p) {
                      // Fitted, this picture would leave bars, but at twice the size it is
                      // 2880x2160 and covers the canvas even when panned to an edge.
                      LayerTransform zoomed = withBehaviour(ScaleBehavior::Fit);
                      zoomed.scale = 2.0f;
                      zoomed.position = QPointF(0.0, 1.0);
                      zoomed.flipHorizontal = true;
                      drawPicture(p, kFrame, fourByThree(), zoomed);
                  },
                  true},
        FirstDraw{
            "QuarterTurnFillingTheFrame",
            [](Painter& p) { drawPicture(p, kFrame, wide(), withBehaviour(ScaleBehavior::Fill, Rotation::Rotate90)); },
            true},
        FirstDraw{"OpaqueColourOverTheFrame",
                  [](Painter& p) { p.fillRect(QRectF(-3, -3, 1930, 1090), QColor(200, 10, 90)); }, true},
        // The draws below leave some pixel showing what lay under them: the clear must come first.
        FirstDraw{"PictureFittedWithBars",
                  [](Painter& p) { drawPicture(p, kFrame, fourByThree(), withBehaviour(ScaleBehavior::Fit)); }, false},
        FirstDraw{
            "QuarterTurnFitted",
            [](Painter& p) { drawPicture(p, kFrame, wide(), withBehaviour(ScaleBehavior::Fit, Rotation::Rotate270)); },
            false},
        FirstDraw{
            "TargetOnePixelShortOfTheRightEdge",
            [](Painter& p) { drawPicture(p, QRectF(0, 0, 1919, 1080), wide(), withBehaviour(ScaleBehavior::Stretch)); },
            false},
        FirstDraw{"TargetHalfAPixelShortOfTheBottom",
                  [](Painter& p) {
                      // The last row of pixels, from 1079 to 1080, lies only half inside the
                      // target, so it may not count as hidden.
                      drawPicture(p, QRectF(0, 0, 1920, 1079.5), wide(), withBehaviour(ScaleBehavior::Stretch));
                  },
                  false},
        // Opaque in every pixel, but only a scan could tell: a picture with an alpha channel counts as translucent.
        FirstDraw{"PictureWithAnAlphaChannel",
                  [](Painter& p) {
                      drawPicture(p, kFrame, test_support::randomPremultipliedImage(1920, 1080, 34, false),
                                  withBehaviour(ScaleBehavior::Stretch));
                  },
                  false},
        FirstDraw{"OpaquePictureAtPartOpacity",
                  [](Painter& p) {
                      // Not put back afterwards, because each painter in the test makes just this
                      // one draw.
                      p.setOpacity(0.5f);
                      drawPicture(p, kFrame, wide(), withBehaviour(ScaleBehavior::Stretch));
                  },
                  false},
        FirstDraw{"TranslucentColour", [](Painter& p) { p.fillRect(kFrame, QColor(200, 10, 90, 128)); }, false},
        FirstDraw{"SmallOpaqueColour", [](Painter& p) { p.fillRect(QRectF(10, 10, 100, 100), Qt::red); }, false}),
    [](testing::TestParamInfo<FirstDraw> const& info) { return std::string(info.param.name); });

TEST(PendingClear, IsMadeOnceWhenNothingDrawsAndNotAfterAFlush)
{
    // Runs on through all three blocks, so the expected values are totals: 1, then 2, and still 2
    // at the end.
    int clears = 0;
    {
        PendingClear clear([&] { ++clears; });
        EXPECT_TRUE(clear.isPending());
    }
    EXPECT_EQ(clears, 1) << "a canvas no draw took up is cleared when the clear ends";

    {
        PendingClear clear([&] { ++clears; });
        clear.flush();
        // Must find the clear already settled and do nothing, as must the end of the scope.
        clear.flush();
        EXPECT_FALSE(clear.isPending());
    }
    EXPECT_EQ(clears, 2) << "flushed twice and ended, the canvas is cleared once";

    // A second draw on the painter does not go back to a clear the first one settled.
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(kGarbage);
    {
        PendingClear clear([&] {
            ++clears;
            canvas.fill(kClearColour);
        });
        // Declared after the clear, so it is destroyed first and never outlives the object it
        // points to.
        Painter painter(&canvas, nullptr);
        painter.setPendingClear(&clear);
        // Opaque and over the whole canvas, so the pending clear is dropped without being made.
        painter.fillRect(QRectF(0, 0, 64, 64), Qt::blue);
        // Small and translucent, this draw would need the clear if it were still pending; making
        // it now would wipe out the blue.
        painter.fillRect(QRectF(0, 0, 8, 8), QColor(0, 0, 0, 10));
    }
    EXPECT_EQ(clears, 2);
    // Lies outside the 8x8 corner, so it must be pure blue; a late clear would have left
    // kClearColour here.
    EXPECT_EQ(canvas.pixel(40, 40), QColor(Qt::blue).rgba());
}

} // namespace
