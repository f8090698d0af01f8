#include "libcore/video/helpers/scaled_image.h"
#include "tests/support/frame_compare.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using core::video::helpers::drawScaledImage;

// How a draw is set up on the painter before the image goes on.
struct Setup
{
    QTransform transform;
    qreal opacity = 1.0;
    bool smooth = true;
    bool antialiased = false;
    // Applied after the transform, in its coordinates.
    std::function<void(QPainter&)> clip;
};

// Paints the image's part into target on a copy of the background, once with QPainter::drawImage and once with
// drawScaledImage, the painter set up the same way.
struct Pictures
{
    QImage qt;
    QImage ours;
};

Pictures paintBoth(QImage const& background, QImage const& image, QRectF const& target, QRectF const& source,
                   Setup const& setup)
{
    auto paint = [&](bool withOurs) {
        QImage frame = background.copy();
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, setup.smooth);
        painter.setRenderHint(QPainter::Antialiasing, setup.antialiased);
        painter.setOpacity(setup.opacity);
        painter.setTransform(setup.transform);
        if (setup.clip)
            setup.clip(painter);
        if (withOurs)
            drawScaledImage(&painter, target, image, source);
        else
            painter.drawImage(target, image, source);
        painter.end();
        return frame;
    };
    return {paint(false), paint(true)};
}

int largestDifference(QImage const& a, QImage const& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        uchar const* const p = a.constScanLine(y);
        uchar const* const q = b.constScanLine(y);
        for (int x = 0; x < a.bytesPerLine(); ++x)
            largest = std::max(largest, std::abs(int(p[x]) - int(q[x])));
    }
    return largest;
}

// Rows of pixels that one picture changed and the other did not: the two must cover the same pixels.
int pixelsCoveredByOneOnly(QImage const& background, QImage const& a, QImage const& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            bool const changedA = a.pixel(x, y) != background.pixel(x, y);
            bool const changedB = b.pixel(x, y) != background.pixel(x, y);
            count += changedA != changedB;
        }
    }
    return count;
}

// A draw either goes to libyuv (exactly half size on whole pixels) or is Qt's own.
struct DrawCase
{
    char const* name;
    QRectF target;
    QRectF source;
    Setup setup;
    bool opaque;
    QImage::Format format;
    bool byLibyuv;
};

class ScaledImageDrawTest : public testing::TestWithParam<DrawCase>
{
};

// At half size the picture is Qt's within 3 levels (Qt truncates its means by up to 2, libyuv rounds them within
// 1), on the same pixels; every other draw is Qt's own, byte for byte.
TEST_P(ScaledImageDrawTest, MatchesQtsOwnPicture)
{
    DrawCase const& c = GetParam();
    QImage const background = test_support::randomPremultipliedImage(640, 360, 1, true);
    QImage const image = test_support::randomPremultipliedImage(600, 400, 2, c.opaque).convertToFormat(c.format);
    Pictures const pictures = paintBoth(background, image, c.target, c.source, c.setup);
    ASSERT_NE(pictures.qt, background) << "Qt drew nothing";
    if (!c.byLibyuv) {
        EXPECT_EQ(pictures.ours, pictures.qt);
        return;
    }
    EXPECT_NE(pictures.ours, pictures.qt) << "not scaled by libyuv: Qt's picture to the byte";
    EXPECT_LE(largestDifference(pictures.ours, pictures.qt), 3);
    // Where every sample is opaque and unclipped, a pixel differs from the background exactly where it was drawn.
    if (c.opaque && !c.setup.clip && c.setup.opacity == 1.0) {
        EXPECT_EQ(pixelsCoveredByOneOnly(background, pictures.ours, pictures.qt), 0);
    }
}

Setup scaledBy(QTransform const& transform)
{
    Setup setup;
    setup.transform = transform;
    return setup;
}

Setup translucentAt(qreal opacity)
{
    Setup setup;
    setup.opacity = opacity;
    return setup;
}

Setup clippedTo(std::function<void(QPainter&)> clip)
{
    Setup setup;
    setup.clip = std::move(clip);
    return setup;
}

// Against the mean of each 2 x 2 block the picture is within a level (libyuv averages the rows, then the columns,
// each rounded), closer than Qt's own, which truncates by up to 2.
TEST(ScaledImageTest, HalfSizeSamplesAreTheMeansOfTheirBlocks)
{
    QImage const image = test_support::randomPremultipliedImage(400, 300, 3, false);
    auto largestError = [&](bool ours) {
        QImage frame(200, 150, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        {
            QPainter painter(&frame);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            if (ours)
                drawScaledImage(&painter, QRectF(0, 0, 200, 150), image, QRectF(0, 0, 400, 300));
            else
                painter.drawImage(QRectF(0, 0, 200, 150), image, QRectF(0, 0, 400, 300));
        }
        double largest = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width() * 4; ++x) {
                int const pixel = x / 4;
                int const channel = x % 4;
                auto at = [&](int dx, int dy) {
                    return int(image.constScanLine(2 * y + dy)[(2 * pixel + dx) * 4 + channel]);
                };
                double const mean = (at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1)) / 4.0;
                largest = std::max(largest, std::abs(frame.constScanLine(y)[x] - mean));
            }
        }
        return largest;
    };
    double const ours = largestError(true);
    EXPECT_LE(ours, 1.0);
    EXPECT_LE(ours, largestError(false));
}

// A flat colour stays that colour at every size: libyuv's bilinear filter turns 255 into 253 at sizes other than
// half, so those stay with Qt.
TEST(ScaledImageTest, FlatColourStaysExactAtEverySize)
{
    QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(255, 255, 255));
    for (QSizeF const size : {QSizeF(320, 240), QSizeF(400, 300), QSizeF(213, 160), QSizeF(639, 479)}) {
        QImage frame(700, 520, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::black);
        {
            QPainter painter(&frame);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            drawScaledImage(&painter, QRectF(QPointF(10, 10), size), image, QRectF(image.rect()));
        }
        EXPECT_EQ(frame.pixel(20, 20), qRgb(255, 255, 255)) << size.width() << " x " << size.height();
        EXPECT_EQ(frame.pixel(int(size.width()) + 8, int(size.height()) + 8), qRgb(255, 255, 255))
            << size.width() << " x " << size.height();
    }
}

Setup turned(qreal degrees)
{
    Setup setup;
    setup.transform.translate(320, 180).rotate(degrees).translate(-150, -100);
    return setup;
}

Setup withHints(bool smooth, bool antialiased)
{
    Setup setup;
    setup.smooth = smooth;
    setup.antialiased = antialiased;
    return setup;
}

constexpr QImage::Format premultiplied = QImage::Format_ARGB32_Premultiplied;

void clipToRoundedRect(QPainter& painter)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(17, 9, 300, 200), 40, 40);
    painter.setClipPath(path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScaledImageDrawTest,
    testing::Values(
        // By libyuv.
        DrawCase{"whole", QRectF(17, 9, 300, 200), QRectF(0, 0, 600, 400), {}, true, premultiplied, true},
        DrawCase{"translucentPixels", QRectF(17, 9, 300, 200), QRectF(0, 0, 600, 400), {}, false, premultiplied, true},
        DrawCase{"rgb32", QRectF(0, 0, 300, 200), QRectF(0, 0, 600, 400), {}, true, QImage::Format_RGB32, true},
        DrawCase{"opacity", QRectF(40, 30, 300, 200), QRectF(0, 0, 600, 400), translucentAt(0.4), false, premultiplied,
                 true},
        DrawCase{"sourcePart", QRectF(100, 50, 150, 100), QRectF(120, 80, 300, 200), {}, true, premultiplied, true},
        DrawCase{
            "overTheFrameEdges", QRectF(-101, 250, 300, 200), QRectF(0, 0, 600, 400), {}, false, premultiplied, true},
        DrawCase{"byThePainterTransform", QRectF(-300, -200, 600, 400), QRectF(0, 0, 600, 400),
                 scaledBy(QTransform::fromTranslate(320, 180).scale(0.5, 0.5)), true, premultiplied, true},
        DrawCase{"clipRect", QRectF(17, 9, 300, 200), QRectF(0, 0, 600, 400),
                 clippedTo([](QPainter& p) { p.setClipRect(QRectF(50.5, 20.25, 101, 77)); }), false, premultiplied,
                 true},
        DrawCase{"roundedClip", QRectF(17, 9, 300, 200), QRectF(0, 0, 600, 400), clippedTo(clipToRoundedRect), true,
                 premultiplied, true},
        // By Qt.
        DrawCase{"otherSize", QRectF(10, 10, 400, 300), QRectF(0, 0, 600, 400), {}, false, premultiplied, false},
        DrawCase{"upscale", QRectF(0, 0, 640, 360), QRectF(100, 100, 320, 180), {}, false, premultiplied, false},
        DrawCase{"sameSize", QRectF(20, 30, 600, 400), QRectF(0, 0, 600, 400), {}, false, premultiplied, false},
        DrawCase{"halfOffThePixelGrid",
                 QRectF(17.4, 9.6, 300, 200),
                 QRectF(0, 0, 600, 400),
                 {},
                 false,
                 premultiplied,
                 false},
        DrawCase{"fractionalSourcePart",
                 QRectF(10, 10, 150, 100),
                 QRectF(0.5, 0, 300, 200),
                 {},
                 false,
                 premultiplied,
                 false},
        DrawCase{"rotated", QRectF(0, 0, 300, 200), QRectF(0, 0, 600, 400), turned(90), false, premultiplied, false},
        DrawCase{"flipped", QRectF(0, 0, 300, 200), QRectF(0, 0, 600, 400),
                 scaledBy(QTransform::fromTranslate(400, 0).scale(-1, 1)), false, premultiplied, false},
        DrawCase{"notSmooth", QRectF(10, 10, 300, 200), QRectF(0, 0, 600, 400), withHints(false, false), false,
                 premultiplied, false},
        DrawCase{"antialiased", QRectF(10, 10, 300, 200), QRectF(0, 0, 600, 400), withHints(true, true), false,
                 premultiplied, false},
        DrawCase{"straightAlpha",
                 QRectF(10, 10, 300, 200),
                 QRectF(0, 0, 600, 400),
                 {},
                 false,
                 QImage::Format_ARGB32,
                 false}),
    [](testing::TestParamInfo<DrawCase> const& info) { return std::string(info.param.name); });

TEST(ScaledImageTest, PaintsNothingOutsideTheDeviceOrTheClip)
{
    QImage const image = test_support::randomPremultipliedImage(600, 400, 6, true);
    QImage frame(200, 100, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::black);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(QRect(0, 0, 50, 50));
    drawScaledImage(&painter, QRectF(1000, 1000, 300, 200), image, QRectF(image.rect()));
    drawScaledImage(&painter, QRectF(60, 0, 300, 200), image, QRectF(image.rect()));
    painter.end();
    QImage black(frame.size(), frame.format());
    black.fill(Qt::black);
    EXPECT_EQ(frame, black);
}

} // namespace

namespace {

// A horizontal ramp and a vertical one in two channels, opaque: bilinear pictures of it at any size stay ramps.
QImage ramp(QSize const& size, QImage::Format format)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / (size.width() - 1), y * 255 / (size.height() - 1), 90));
    return image.convertToFormat(format);
}

} // namespace

// The view's scaled picture is Qt's own within a few levels, at sizes that are no whole fraction of the image's, for
// the formats libyuv scales and for one it leaves to Qt; nothing for nothing.
TEST(ScaledImageTest, ScaledPictureForAViewIsQtsWithinAFewLevels)
{
    using core::video::helpers::scaledImage;
    struct Case
    {
        char const* name;
        QImage::Format format;
        QSize size;
        bool smooth;
        int tolerance;
    };
    Case const cases[] = {
        {"premultiplied, down, smooth", QImage::Format_ARGB32_Premultiplied, QSize(211, 97), true, 6},
        {"premultiplied, up, smooth", QImage::Format_ARGB32_Premultiplied, QSize(517, 333), true, 6},
        {"RGB32, down, nearest", QImage::Format_RGB32, QSize(150, 70), false, 6},
        {"RGB888 through Qt", QImage::Format_RGB888, QSize(211, 97), true, 0},
    };
    for (Case const& c : cases) {
        QImage const source = ramp(QSize(320, 180), c.format);
        QImage const ours = scaledImage(source, c.size, c.smooth);
        ASSERT_EQ(ours.size(), c.size) << c.name;
        QImage const qt =
            source.scaled(c.size, Qt::IgnoreAspectRatio, c.smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
        EXPECT_EQ(ours.format(), qt.format()) << c.name;
        EXPECT_LE(test_support::largestChannelDifference(ours, qt), c.tolerance) << c.name;
    }
    EXPECT_TRUE(scaledImage(QImage(), QSize(10, 10), true).isNull());
    EXPECT_TRUE(scaledImage(ramp(QSize(20, 10), QImage::Format_RGB32), QSize(0, 10), true).isNull());
}
