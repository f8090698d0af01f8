#include "libcore/media/image_sample.h"
#include "libcore/video/helpers/band_pool.h"
#include "libcore/video/helpers/deferred_canvas.h"
#include "libcore/video/helpers/painter.h"
#include "libcore/video/layer_transform.h"
#include "tests/support/frame_compare.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using core::media::ImageSample;
using core::video::LayerTransform;
using core::video::Rotation;
using core::video::ScaleBehavior;
using core::video::helpers::BandPool;
using core::video::helpers::DeferredCanvas;
using core::video::helpers::Painter;

constexpr QRgb kGarbage = 0xff'ff'00'ffu;
QColor const kClearColour(20, 40, 60);

QImage opaquePicture(int width, int height, std::uint32_t seed)
{
    // Without an alpha channel: painted over anything, it hides it.
    return test_support::randomPremultipliedImage(width, height, seed, true).convertToFormat(QImage::Format_RGB32);
}

struct FirstDraw
{
    char const* name;
    std::function<void(Painter&)> draw;
    // Whether the draw replaces every pixel of the canvas, so that the clear can go.
    bool coversAll;
};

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

struct Deferral
{
    FirstDraw draw;
    // The band pool's workers: with none the draws put off are made on the calling thread, with three band by band.
    int workers;
};

class DeferredCanvasTest : public testing::TestWithParam<Deferral>
{
};

// The canvas the clear and the draw are put off on holds the frame before last (here: garbage); once settled it
// must be byte for byte the canvas cleared first and then drawn on, and the clear must have gone only where the draw
// hid it.
TEST_P(DeferredCanvasTest, TheCanvasIsTheClearedOneDrawnOn)
{
    FirstDraw const& c = GetParam().draw;
    BandPool pool(GetParam().workers);

    QImage expected(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    expected.fill(kClearColour);
    {
        Painter painter(&expected, &pool);
        c.draw(painter);
    }

    ImageSample canvas(QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied));
    QImage& actual = canvas.image();
    actual.fill(kGarbage);
    {
        DeferredCanvas deferred(&canvas, kClearColour, &pool);
        {
            Painter painter(&actual, &pool);
            painter.setDeferredCanvas(&deferred);
            c.draw(painter);
        }
        deferred.flush();
        EXPECT_TRUE(deferred.isSettled());
        EXPECT_EQ(deferred.skippedTheClear(), c.coversAll);
    }

    for (int y = 0; y < expected.height(); ++y) {
        auto const* const e = reinterpret_cast<QRgb const*>(expected.constScanLine(y));
        auto const* const a = reinterpret_cast<QRgb const*>(actual.constScanLine(y));
        for (int x = 0; x < expected.width(); ++x)
            ASSERT_EQ(a[x], e[x]) << "first difference at (" << x << ", " << y << ")";
    }
}

QImage const& wide()
{
    static QImage const picture = opaquePicture(1920, 1080, 31);
    return picture;
}

QImage const& fourByThree()
{
    static QImage const picture = opaquePicture(1024, 768, 32);
    return picture;
}

QImage const& uhd()
{
    static QImage const picture = opaquePicture(3840, 2160, 33);
    return picture;
}

// Every alpha from transparent to opaque, in random places.
QImage const& translucent()
{
    static QImage const picture = test_support::randomPremultipliedImage(1920, 1080, 35, false);
    return picture;
}

QRectF const kFrame(0, 0, 1920, 1080);

std::vector<FirstDraw> const kFirstDraws = {
    FirstDraw{"OpaqueFrameFillingPicture",
              [](Painter& p) { drawPicture(p, kFrame, wide(), withBehaviour(ScaleBehavior::Stretch)); }, true},
    FirstDraw{"OpaquePictureOverhangingEveryEdgeAtFractions",
              [](Painter& p) {
                  drawPicture(p, QRectF(-0.4, -0.6, 1921.1, 1081.3), wide(), withBehaviour(ScaleBehavior::Fill));
              },
              true},
    // Halved by the scaler a few rows at a time: the pieces must add up to the whole canvas.
    FirstDraw{"OpaquePictureAtHalfSize",
              [](Painter& p) { drawPicture(p, kFrame, uhd(), withBehaviour(ScaleBehavior::Fit)); }, true},
    FirstDraw{"OpaquePictureZoomedAndPanned",
              [](Painter& p) {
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
    FirstDraw{
        "TargetHalfAPixelShortOfTheBottom",
        [](Painter& p) { drawPicture(p, QRectF(0, 0, 1920, 1079.5), wide(), withBehaviour(ScaleBehavior::Stretch)); },
        false},
    // Translucent pixels of every alpha: a picture with an alpha channel counts as translucent.
    FirstDraw{"PictureWithAnAlphaChannel",
              [](Painter& p) {
                  drawPicture(p, kFrame, test_support::randomPremultipliedImage(1920, 1080, 34, false),
                              withBehaviour(ScaleBehavior::Stretch));
              },
              false},
    FirstDraw{"OpaquePictureAtPartOpacity",
              [](Painter& p) {
                  p.setOpacity(0.5f);
                  drawPicture(p, kFrame, wide(), withBehaviour(ScaleBehavior::Stretch));
              },
              false},
    FirstDraw{"TranslucentColour", [](Painter& p) { p.fillRect(kFrame, QColor(200, 10, 90, 128)); }, false},
    FirstDraw{"SmallOpaqueColour", [](Painter& p) { p.fillRect(QRectF(10, 10, 100, 100), Qt::red); }, false}};

std::vector<Deferral> deferrals()
{
    std::vector<Deferral> all;
    for (int workers : {0, 3})
        for (FirstDraw const& draw : kFirstDraws)
            all.push_back(Deferral{draw, workers});
    return all;
}

INSTANTIATE_TEST_SUITE_P(FirstDraws, DeferredCanvasTest, testing::ValuesIn(deferrals()),
                         [](testing::TestParamInfo<Deferral> const& info) {
                             return std::string(info.param.draw.name) +
                                    (info.param.workers > 0 ? "_InBands" : "_OneThread");
                         });

// A canvas no draw took up is cleared when the deferred canvas ends; a flush settles it for good, and a draw after
// a covering one does not bring the clear back.
TEST(DeferredCanvas, IsClearedOnceWhenNothingDrawsAndNotAfterACoveringDraw)
{
    BandPool pool(3);
    ImageSample sample(QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied));
    QImage& canvas = sample.image();
    canvas.fill(kGarbage);
    {
        DeferredCanvas deferred(&sample, kClearColour, &pool);
        EXPECT_FALSE(deferred.isSettled());
    }
    EXPECT_EQ(canvas.pixel(1919, 1079), kClearColour.rgba());

    canvas.fill(kGarbage);
    {
        DeferredCanvas deferred(&sample, kClearColour, &pool);
        deferred.flush();
        EXPECT_TRUE(deferred.isSettled());
        canvas.fill(Qt::blue);
        deferred.flush();
    }
    EXPECT_EQ(canvas.pixel(5, 5), QColor(Qt::blue).rgba()) << "a settled canvas was cleared again";

    canvas.fill(kGarbage);
    {
        DeferredCanvas deferred(&sample, kClearColour, &pool);
        Painter painter(&canvas, &pool);
        painter.setDeferredCanvas(&deferred);
        painter.fillRect(QRectF(0, 0, 1920, 1080), Qt::blue);
        painter.fillRect(QRectF(0, 0, 8, 8), QColor(0, 0, 0, 10));
        EXPECT_EQ(canvas.pixel(40, 40), kGarbage) << "the draws were made at once, not put off";
        deferred.flush();
        EXPECT_TRUE(deferred.skippedTheClear());
    }
    EXPECT_EQ(canvas.pixel(40, 40), QColor(Qt::blue).rgba());
}

// A picture with fixed pixels laid on the whole canvas pixel for pixel is shown by the canvas itself rather than
// copied; any other draw is made. Either way the canvas has the bytes the draws give, and the picture is never
// written to, also when the canvas is painted on afterwards or drawn on again in the next frame.
TEST(DeferredCanvas, ShowsAFixedPictureLaidOnWholeInPlaceOfACopy)
{
    BandPool pool(3);
    LayerTransform const stretch = withBehaviour(ScaleBehavior::Stretch);
    LayerTransform flipped = stretch;
    flipped.flipHorizontal = true;
    struct Row
    {
        char const* name;
        QImage picture;
        bool fixed;
        LayerTransform transform;
        QRectF target;
        bool mayShare;
        bool secondDraw;
        bool shares;
    };
    std::vector<Row> const rows = {
        {"fixed RGB picture laid on whole", wide(), true, stretch, kFrame, true, false, true},
        {"fixed RGB picture fitted to the frame", wide(), true, withBehaviour(ScaleBehavior::Fit), kFrame, true, false,
         true},
        {"pixels not fixed", wide(), false, stretch, kFrame, true, false, false},
        {"a canvas that may not share (the output frame)", wide(), true, stretch, kFrame, false, false, false},
        {"a second draw over it", wide(), true, stretch, kFrame, true, true, false},
        // Shown laid over the clear, made once: the same bytes, in a picture of their own.
        {"a premultiplied picture", wide().convertToFormat(QImage::Format_ARGB32_Premultiplied), true, stretch, kFrame,
         true, false, true},
        {"moved by a pixel", wide(), true, stretch, QRectF(1, 0, 1920, 1080), true, false, false},
        {"flipped", wide(), true, flipped, kFrame, true, false, false},
        {"a larger picture at half size", uhd(), true, stretch, kFrame, true, false, false},
        // Laid on with the clear in one pass, and what is drawn after it on top.
        {"a translucent picture whose pixels may change", translucent(), false, stretch, kFrame, true, false, false},
        {"a translucent picture and a second draw over it", translucent(), true, stretch, kFrame, true, true, false},
        {"a translucent picture on a canvas that may not share", translucent(), false, stretch, kFrame, false, false,
         false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const picture = std::make_shared<ImageSample>(row.picture);
        if (row.fixed)
            picture->setFixedPixels();
        QImage const untouched = row.picture.copy();
        auto const draw = [&](Painter& painter) {
            painter.setLayerTransform(row.transform);
            painter.drawSample(row.target, picture);
            if (row.secondDraw)
                painter.fillRect(QRectF(10, 10, 50, 50), Qt::red);
        };

        QImage expected(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        expected.fill(kClearColour);
        {
            Painter painter(&expected, &pool);
            draw(painter);
        }

        ImageSample canvas(QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied));
        canvas.image().fill(kGarbage);
        {
            DeferredCanvas deferred(&canvas, kClearColour, &pool, row.mayShare);
            {
                Painter painter(&canvas.image(), &pool);
                painter.setDeferredCanvas(&deferred);
                draw(painter);
            }
            deferred.flush();
            EXPECT_EQ(deferred.sharesPixels(), row.shares);
        }
        EXPECT_EQ(canvas.image().constBits() == picture->image().constBits(),
                  row.shares && row.picture.format() == QImage::Format_RGB32);
        EXPECT_EQ(canvas.image().format(), QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(test_support::firstDifferentPixel(canvas.image(), expected), -1);

        // Painted on, as an overlay stage would: the canvas copies the pixels first.
        {
            QPainter painter(&canvas.image());
            painter.fillRect(QRect(0, 0, 1920, 1080), Qt::green);
        }
        EXPECT_EQ(picture->image(), untouched) << "the picture was painted on through the canvas";

        // The next frame draws something else: the canvas has its own pixels back.
        {
            DeferredCanvas deferred(&canvas, kClearColour, &pool, row.mayShare);
            Painter painter(&canvas.image(), &pool);
            painter.setDeferredCanvas(&deferred);
            painter.fillRect(kFrame, Qt::blue);
        }
        EXPECT_FALSE(canvas.isShowingAnother());
        EXPECT_EQ(canvas.image().pixel(5, 5), QColor(Qt::blue).rgba());
        EXPECT_EQ(picture->image(), untouched) << "the picture was drawn on in the next frame";
    }
}

// A still translucent picture laid on the whole canvas over an opaque clear gives the same pixels every frame: the
// canvas shows them made once and kept with the picture, and the next frame's canvas shows the very same bytes. A
// clear that is not opaque, or pixels that may change, are laid on every frame; a new clear colour makes them anew.
TEST(DeferredCanvas, ShowsAStillTranslucentPictureOverAnOpaqueClearMadeOnce)
{
    BandPool pool(3);
    struct Row
    {
        char const* name;
        bool fixed;
        QColor clear;
        bool shares;
    };
    std::vector<Row> const rows = {
        {"still picture, opaque clear", true, kClearColour, true},
        {"still picture, black clear", true, Qt::black, true},
        {"pixels that may change", false, kClearColour, false},
        {"translucent clear", true, QColor(20, 40, 60, 128), false},
        {"transparent clear", true, QColor(0, 0, 0, 0), false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const picture = std::make_shared<ImageSample>(translucent());
        if (row.fixed)
            picture->setFixedPixels();
        QImage const untouched = picture->image().copy();
        auto const frame = [&](ImageSample& canvas, QColor const& clear) {
            canvas.image().fill(kGarbage);
            DeferredCanvas deferred(&canvas, clear, &pool, true);
            {
                Painter painter(&canvas.image(), &pool);
                painter.setDeferredCanvas(&deferred);
                painter.setLayerTransform(withBehaviour(ScaleBehavior::Stretch));
                painter.drawSample(kFrame, picture);
            }
            deferred.flush();
            return deferred.sharesPixels();
        };
        auto const expected = [&](QColor const& clear) {
            QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
            image.fill(clear);
            QPainter painter(&image);
            painter.drawImage(QPoint(0, 0), picture->image());
            return image;
        };
        // The two canvases a box draws on in turn.
        ImageSample first(QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied));
        ImageSample second(QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied));
        EXPECT_EQ(frame(first, row.clear), row.shares);
        ASSERT_EQ(test_support::firstDifferentPixel(first.image(), expected(row.clear)), -1);
        EXPECT_EQ(first.image().format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(frame(second, row.clear), row.shares);
        ASSERT_EQ(test_support::firstDifferentPixel(second.image(), expected(row.clear)), -1);
        EXPECT_EQ(first.image().constBits() == second.image().constBits(), row.shares)
            << "the picture laid over the clear was made again, or two canvases share pixels they should not";

        // Painted on, as an overlay stage would: the canvas copies the kept pixels first.
        QImage const kept = second.image().copy();
        {
            QPainter painter(&first.image());
            painter.fillRect(QRect(0, 0, 1920, 1080), Qt::green);
        }
        EXPECT_EQ(second.image(), kept) << "painting one canvas changed the kept pixels the other shows";

        QColor const other(200, 10, 90);
        EXPECT_EQ(frame(first, other), row.fixed);
        ASSERT_EQ(test_support::firstDifferentPixel(first.image(), expected(other)), -1)
            << "a new clear colour showed the pixels kept for the old one";
        EXPECT_EQ(picture->image(), untouched) << "the picture was drawn on";
    }
}

// Noise drawn after a fixed picture by the same painter makes the put-off picture be drawn while that painter is
// open on the canvas: the canvas must not then show the picture's pixels, or the noise would land in pixels no
// longer shown.
TEST(DeferredCanvas, DrawsAfterAFixedPictureUnderAnOpenPainterLandOnTheCanvas)
{
    BandPool pool(3);
    auto const picture = std::make_shared<ImageSample>(wide());
    picture->setFixedPixels();
    ImageSample canvas(QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied));
    {
        DeferredCanvas deferred(&canvas, kClearColour, &pool, true);
        {
            Painter painter(&canvas.image(), &pool);
            painter.setDeferredCanvas(&deferred);
            painter.setLayerTransform(withBehaviour(ScaleBehavior::Stretch));
            painter.drawSample(kFrame, picture);
            painter.drawNoise(QRectF(0, 0, 64, 64));
        }
        EXPECT_FALSE(deferred.sharesPixels());
    }
    QImage const& image = canvas.image();
    EXPECT_NE(image.copy(0, 0, 64, 64), wide().convertToFormat(QImage::Format_ARGB32_Premultiplied).copy(0, 0, 64, 64))
        << "the noise is missing";
    EXPECT_EQ(image.pixel(1000, 1000), wide().pixel(1000, 1000));
    EXPECT_NE(image.constBits(), picture->image().constBits());
}

} // namespace
