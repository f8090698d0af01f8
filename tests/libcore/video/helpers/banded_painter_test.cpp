/*
 * Checks that painting split into bands gives the same pixels and the same reported rectangles as
 * painting without a pool. paintScene makes one fixed series of draws, and the tests run it twice
 * on equal starting frames: with and without a pool, or at once and through a deferred canvas. The
 * frames are then compared pixel by pixel, and the rectangle lists as a whole. A last test reads
 * the frame between draws made by a painter that stays open.
 */
#include "libcore/media/image_sample.h"
#include "libcore/video/helpers/band_pool.h"
#include "libcore/video/helpers/deferred_canvas.h"
#include "libcore/video/helpers/painter.h"
#include "libcore/video/layer_transform.h"
#include "tests/support/frame_compare.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using core::media::ImageSample;
using core::video::LayerTransform;
using core::video::Rotation;
using core::video::ScaleBehavior;
using core::video::helpers::BandPool;
using core::video::helpers::Painter;

std::shared_ptr<core::media::IVideoSample> sampleOf(QImage const& image)
{
    return std::make_shared<ImageSample>(image);
}

// A frame's worth of layers with everything that could go wrong at a band's edge: fractional targets, opacity,
// translucent pixels, pictures at half size, quarter turns, flips, zoom and pan, a source part, targets hanging over
// the frame's edges. Returns the painted rectangles reported along the way.
std::vector<QRect> paintScene(Painter& painter, QSize const frame)
{
    // The seeds are fixed because the scene is painted twice per comparison, and both runs must
    // draw the same pictures.
    QImage const opaque = test_support::randomPremultipliedImage(1280, 720, 21, true);
    QImage const translucent = test_support::randomPremultipliedImage(640, 480, 22, false);
    QImage const portrait = test_support::randomPremultipliedImage(360, 640, 23, true);
    std::vector<QRect> reported;
    auto draw = [&](QRectF const& target, QImage const& image, LayerTransform const& transform,
                    QRectF const* source = nullptr) {
        // Starts as a one-pixel rectangle outside the frame, so if only one of two compared runs
        // left it unwritten, the lists of rectangles would differ.
        QRect out(-1, -1, 1, 1);
        painter.setLayerTransform(transform);
        if (source)
            painter.drawSample(target, sampleOf(image), *source, &out);
        else
            painter.drawSample(target, sampleOf(image), &out);
        reported.push_back(out);
    };
    LayerTransform stretch;
    stretch.scaleBehavior = ScaleBehavior::Stretch;
    draw(QRectF(0, 0, frame.width(), frame.height()), opaque, stretch);

    // At exactly half size on whole pixels, scaled a piece at a time: the pieces of each band start elsewhere.
    draw(QRectF(100, 200, 640, 360), opaque, stretch);
    painter.save();
    painter.setOpacity(0.7f);
    // Half size again, now translucent and over the right edge: at a width of 1920 the target runs
    // from 1619 to 1939, 19 pixels too far.
    draw(QRectF(frame.width() - 301, 97, 320, 240), translucent, stretch);
    painter.restore();

    painter.save();
    painter.setOpacity(0.6f);
    // No edge falls on a whole pixel here: in a 1920x1080 frame the target is 1344.5 by 864.25,
    // starting at (10.3, 20.7).
    draw(QRectF(10.3, 20.7, frame.width() * 0.7 + 0.5, frame.height() * 0.8 + 0.25), translucent, LayerTransform{});
    painter.restore();

    LayerTransform turned;
    turned.rotation = Rotation::Rotate90;
    turned.scaleBehavior = ScaleBehavior::Fill;
    draw(QRectF(frame.width() * 0.45, frame.height() * 0.4, frame.width() * 0.5, frame.height() * 0.55), opaque,
         turned);

    LayerTransform flipped;
    flipped.flipHorizontal = true;
    flipped.flipVertical = true;
    flipped.scale = 2.0f;
    flipped.position = QPointF(0.2, 0.8);
    // Hangs over the left and bottom edges: with a frame height of 1080 the target runs from y =
    // 648 to 1296, and its left edge is at -100.5.
    draw(QRectF(-100.5, frame.height() * 0.6, frame.width() * 0.5, frame.height() * 0.6), portrait, flipped);

    LayerTransform rotatedBack;
    rotatedBack.rotation = Rotation::Rotate270;
    // Starts and ends on half pixels, from x = 40.5 to 540.5 and y = 30 to 430.5, inside the
    // 640x480 picture it is taken from.
    QRectF const part(40.5, 30, 500, 400.5);
    painter.setOpacity(0.35f);
    draw(QRectF(frame.width() * 0.3, -50, frame.width() * 0.4, frame.height() * 0.5), translucent, rotatedBack, &part);
    // This opacity was set without save(), so it is put back by hand; the fill below should bring
    // only the alpha of its own colour.
    painter.setOpacity(1.0f);

    QRect filled;
    // Top and left edges are fractional, y = 270.5 at a frame height of 1080, and the colour is
    // translucent, so a row painted twice at a band's edge would come out darker or lighter than
    // in the single-threaded frame.
    painter.fillRect(QRectF(33.3, frame.height() * 0.25 + 0.5, frame.width() * 0.5, frame.height() * 0.5),
                     QColor(40, 200, 90, 120), &filled);
    reported.push_back(filled);
    return reported;
}

struct BandedCase
{
    QSize frame;
    int workers;
};

class BandedPainterTest : public testing::TestWithParam<BandedCase>
{
};

// Both frames start as copies of one background, and only the pool passed to Painter differs. Each
// painter is closed by its own scope before the frames are read.
TEST_P(BandedPainterTest, PaintsTheSamePictureAsOneThread)
{
    BandedCase const c = GetParam();
    QImage const background = test_support::randomPremultipliedImage(c.frame.width(), c.frame.height(), 7, true);

    QImage single = background.copy();
    std::vector<QRect> singleRects;
    {
        Painter painter(&single, nullptr);
        singleRects = paintScene(painter, c.frame);
    }

    BandPool pool(c.workers);
    QImage banded = background.copy();
    std::vector<QRect> bandedRects;
    {
        Painter painter(&banded, &pool);
        bandedRects = paintScene(painter, c.frame);
    }

    EXPECT_EQ(bandedRects, singleRects);
    // Without this, a scene that painted nothing would pass, as both frames would still equal the
    // background.
    ASSERT_NE(single, background) << "the scene painted nothing";
    for (int y = 0; y < single.height(); ++y) {
        auto const* const a = reinterpret_cast<QRgb const*>(single.constScanLine(y));
        auto const* const b = reinterpret_cast<QRgb const*>(banded.constScanLine(y));
        for (int x = 0; x < single.width(); ++x) {
            ASSERT_EQ(a[x], b[x]) << "first difference at (" << x << ", " << y << ")";
        }
    }
}

// Landscape and portrait frames with one to three workers, so that the same scene is cut into
// bands in different places.
INSTANTIATE_TEST_SUITE_P(FramesAndPools, BandedPainterTest,
                         testing::Values(BandedCase{QSize(1920, 1080), 1}, BandedCase{QSize(1920, 1080), 3},
                                         BandedCase{QSize(1080, 1920), 2}, BandedCase{QSize(2560, 1440), 3},
                                         BandedCase{QSize(1280, 720), 3}));

// The whole scene put off on a deferred canvas and made band by band at the flush: the frame of the clear and the
// draws made at once, byte for byte, and the same painted rectangles reported, at once, by each draw.
TEST(BandedPainterTest, ADeferredCanvasGetsTheFrameOfTheDrawsMadeAtOnce)
{
    using core::video::helpers::DeferredCanvas;
    for (int workers : {1, 3}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        BandPool pool(workers);
        QColor const clearColour(10, 20, 30);
        QImage expected(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        expected.fill(clearColour);
        std::vector<QRect> expectedRects;
        {
            Painter painter(&expected, &pool);
            expectedRects = paintScene(painter, expected.size());
        }

        ImageSample canvas(QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied));
        QImage& deferredFrame = canvas.image();
        // A colour other than the clear's, so that both a draw made too early and a pixel never
        // written can be told apart from the expected frame.
        deferredFrame.fill(Qt::magenta);
        std::vector<QRect> deferredRects;
        {
            // flush() is not called here: the clear and the draws are made when this object goes
            // out of scope, which is why the frames are compared only after the closing brace.
            DeferredCanvas deferred(&canvas, clearColour, &pool);
            {
                // Closed before the deferred canvas it points to ends, and before the check that
                // the frame is still untouched.
                Painter painter(&deferredFrame, &pool);
                painter.setDeferredCanvas(&deferred);
                deferredRects = paintScene(painter, deferredFrame.size());
            }
            // The scene's first draw covers the whole frame, so this corner would have changed had
            // any of it been painted already.
            ASSERT_EQ(deferredFrame.pixel(0, 0), QColor(Qt::magenta).rgba()) << "nothing was put off";
        }
        EXPECT_EQ(deferredRects, expectedRects);
        for (int y = 0; y < expected.height(); ++y) {
            // Compares the stored premultiplied words; pixel() would convert each one first.
            auto const* const a = reinterpret_cast<QRgb const*>(expected.constScanLine(y));
            auto const* const b = reinterpret_cast<QRgb const*>(deferredFrame.constScanLine(y));
            for (int x = 0; x < expected.width(); ++x) {
                ASSERT_EQ(b[x], a[x]) << "first difference at (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(BandedPainterTest, EachDrawIsFinishedWhenItsCallReturns)
{
    // Callers read the frame between draws (the software path hands finished layers on), so no band may still
    // be painting once a call is back.
    BandPool pool(3);
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::white);
    Painter painter(&frame, &pool);
    for (int i = 0; i < 20; ++i) {
        // Runs from (0, 255, 7) to (190, 65, 7) within the 0 to 255 range, and differs in each
        // round, so a pixel left over from the round before cannot pass for a finished one.
        QRgb const colour = qRgb(i * 10, 255 - i * 10, 7);
        painter.fillRect(QRectF(0, 0, 1920, 1080), QColor(colour));
        // First, last and middle pixel: a band still being painted at the top, bottom or centre
        // would show the previous colour.
        ASSERT_EQ(frame.pixel(0, 0), colour);
        ASSERT_EQ(frame.pixel(1919, 1079), colour);
        ASSERT_EQ(frame.pixel(960, 540), colour);
    }
}

} // namespace
