// The OpenGL blur painter on Mesa under the test's own X server: the mask it writes, the pixels it blurs and
// copies, and which frames it draws into.

#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/gl/blur_painter.h"
#include "libcore/video/paint/blur.h"

#include "tests/libcore/video/gl/gl_transfer_environment.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <list>
#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(gl_application);

namespace blur_test {
namespace {

using core::gl::BlurPainter;
using core::gl::Texture;
using core::media::IVideoSample;
using core::media::TextureSample;

class BlurPainterTest : public gl_transfer_test::GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        m_factory = static_cast<core::gl::Factory*>(shared()->factory().get());
        ASSERT_NE(m_factory, nullptr);
        m_painter.reset(static_cast<BlurPainter*>(m_factory->createBlurPainter()));
        ASSERT_NE(m_painter, nullptr);
        m_read = std::make_unique<core::gl::Framebuffer>();
    }

    void TearDown() override
    {
        m_painter.reset();
        m_read.reset();
    }

    std::shared_ptr<IVideoSample> frameOf(QImage const& image)
    {
        QImage const rgba = image.convertToFormat(QImage::Format_RGBA8888);
        return std::shared_ptr<IVideoSample>(m_factory->createSample(unsigned(rgba.width()), unsigned(rgba.height()),
                                                                     reinterpret_cast<char const*>(rgba.constBits())));
    }

    static Texture* textureOf(std::shared_ptr<IVideoSample> const& sample)
    {
        return static_cast<Texture*>(static_cast<TextureSample*>(sample.get())->texture());
    }

    // Row 0 of the image is texture row 0, the top of the picture.
    QImage readBack(Texture* texture, bool red = false)
    {
        QImage image(int(texture->width()), int(texture->height()),
                     red ? QImage::Format_Grayscale8 : QImage::Format_RGBA8888);
        m_read->bind();
        m_read->attachTexture(texture);
        functions()->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (int y = 0; y < image.height(); ++y)
            functions()->glReadPixels(0, y, image.width(), 1, red ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE,
                                      image.scanLine(y));
        functions()->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        m_read->detachTexture();
        m_read->unbind();
        EXPECT_EQ(takeErrors(), 0u);
        return image;
    }

    QImage readBack(std::shared_ptr<IVideoSample> const& sample) { return readBack(textureOf(sample)); }

    core::gl::Factory* m_factory = nullptr;
    std::unique_ptr<BlurPainter> m_painter;
    std::unique_ptr<core::gl::Framebuffer> m_read;
};

// Left half red, right half blue, a green band over the top 8 rows: a blur smears the red-blue edge, and a
// flipped copy moves the band.
QImage edgePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height, QColor(255, 0, 0));
    p.fillRect(width / 2, 0, width - width / 2, height, QColor(0, 0, 255));
    p.fillRect(0, 0, width, 8, QColor(0, 255, 0));
    return image;
}

bool sameRgba(QImage const& a, QImage const& b, int x, int y, int tolerance = 1)
{
    QRgb const c = a.pixel(x, y);
    QRgb const d = b.pixel(x, y);
    return std::abs(qRed(c) - qRed(d)) <= tolerance && std::abs(qGreen(c) - qGreen(d)) <= tolerance &&
           std::abs(qBlue(c) - qBlue(d)) <= tolerance && std::abs(qAlpha(c) - qAlpha(d)) <= tolerance;
}

struct MaskCase
{
    char const* name;
    std::list<QRectF> mask;
    QRect marked; // the pixels that hold 255; empty for none
};

class BlurMaskTest : public BlurPainterTest, public testing::WithParamInterface<MaskCase>
{
};

TEST_P(BlurMaskTest, MarksExactlyTheCoveredPixelsOfA1280x720Frame)
{
    MaskCase const& c = GetParam();
    m_painter->resetMask(c.mask);
    auto mask = m_factory->createTexture(QSize(1280, 720), GL_RED, GL_UNSIGNED_BYTE, nullptr);
    ASSERT_TRUE(m_painter->fillMask(mask));
    QImage const bytes = readBack(mask.get(), true);
    int wrong = 0;
    for (int y = 0; y < 720; ++y) {
        uchar const* line = bytes.constScanLine(y);
        for (int x = 0; x < 1280; ++x) {
            int const expected = c.marked.contains(x, y) ? 255 : 0;
            if (line[x] != expected && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(line[x]) << ", expected " << expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, BlurMaskTest,
    testing::Values(MaskCase{"CentreQuarter", {QRectF(0.25, 0.25, 0.5, 0.5)}, QRect(320, 180, 640, 360)},
                    MaskCase{"CutAtTheBottomRightCorner", {QRectF(0.9, 0.9, 0.5, 0.5)}, QRect(1152, 648, 128, 72)},
                    MaskCase{"ZeroWidth", {QRectF(0.1, 0.1, 0.0, 0.5)}, QRect()},
                    MaskCase{"ZeroHeight", {QRectF(0.1, 0.1, 0.5, 0.0)}, QRect()},
                    MaskCase{"WiderThanTheFrame", {QRectF(0.0, 0.0, 1.2, 0.5)}, QRect()},
                    MaskCase{"OneSkippedOneKept",
                             {QRectF(-0.1, 0.0, 1.2, 1.0), QRectF(0.0, 0.0, 0.25, 0.25)},
                             QRect(0, 0, 320, 180)},
                    MaskCase{"StartingLeftOfTheFrame", {QRectF(-0.5, 0.0, 0.75, 0.5)}, QRect(0, 0, 320, 360)}),
    [](testing::TestParamInfo<MaskCase> const& info) { return std::string(info.param.name); });

TEST_F(BlurPainterTest, FillMaskRefusesANullTexture)
{
    m_painter->resetMask({QRectF(0, 0, 1, 1)});
    EXPECT_FALSE(m_painter->fillMask(nullptr));
}

TEST_F(BlurPainterTest, EmptyMaskGivesTheSameFrameBackAndDrawsNothing)
{
    auto frame = frameOf(edgePicture(64, 32));
    auto const result = m_painter->applyBlur(frame);
    EXPECT_EQ(result.get(), frame.get());
    EXPECT_EQ(m_painter->cachedSample(), nullptr);
}

TEST_F(BlurPainterTest, NullFramesAndFramesWithoutTextureGiveNull)
{
    m_painter->resetMask({QRectF(0, 0, 1, 1)});
    std::shared_ptr<IVideoSample> none;
    EXPECT_EQ(m_painter->applyBlur(none), nullptr);
    std::shared_ptr<IVideoSample> empty = std::make_shared<TextureSample>(nullptr, false);
    EXPECT_EQ(m_painter->applyBlur(empty), nullptr);
    std::shared_ptr<IVideoSample> image = std::make_shared<core::media::ImageSample>(edgePicture(64, 32));
    EXPECT_EQ(m_painter->applyBlur(image), nullptr);
}

TEST_F(BlurPainterTest, BlursInsideTheMaskAndCopiesTheRestUpright)
{
    // At 1280 x 720 the taps lie about 2.9 pixels left and right and 1.9 up and down.
    QImage const picture = edgePicture(1280, 720);
    auto frame = frameOf(picture);
    // The right half only: the edge at column 640 is its left border.
    m_painter->resetMask({QRectF(0.5, 0.0, 0.5, 1.0)});
    auto const result = m_painter->applyBlur(frame);
    ASSERT_NE(result, nullptr);
    ASSERT_NE(result.get(), frame.get());
    EXPECT_EQ(result->size(), QSize(1280, 720));
    QImage const out = readBack(result);
    QImage const in = picture.convertToFormat(QImage::Format_RGBA8888);

    // Outside the mask every pixel is copied, the green band still on top, right next to the edge too.
    for (int y = 0; y < 720; y += 3)
        for (int x = 0; x < 640; ++x)
            ASSERT_TRUE(sameRgba(out, in, x, y)) << "pixel (" << x << ", " << y << ")";
    // Inside, away from the edge and the band, a blur of one colour is that colour.
    EXPECT_TRUE(sameRgba(out, in, 1000, 360));
    // On the edge two taps fall on red and two on blue.
    for (int const x : {640, 641}) {
        QRgb const edge = out.pixel(x, 360);
        EXPECT_NEAR(qRed(edge), 128, 3) << "column " << x;
        EXPECT_NEAR(qBlue(edge), 128, 3) << "column " << x;
        EXPECT_EQ(qAlpha(edge), 255);
    }
    // The band's lower border (row 8) mixes with the row below the band, which shows the band was not flipped.
    EXPECT_EQ(qGreen(out.pixel(1000, 2)), 255);
    EXPECT_NEAR(qGreen(out.pixel(1000, 8)), 128, 3);
    EXPECT_EQ(qGreen(out.pixel(1000, 20)), 0);
    EXPECT_EQ(qGreen(out.pixel(1000, 712)), 0);
}

TEST_F(BlurPainterTest, AFrameHandedOutIsNeverDrawnIntoWhileItIsHeld)
{
    QImage const pictureA = edgePicture(64, 32);
    QImage pictureB(64, 32, QImage::Format_RGBA8888);
    pictureB.fill(QColor(255, 255, 0));
    auto a = frameOf(pictureA);
    auto b = frameOf(pictureB);
    m_painter->resetMask({QRectF(0.0, 0.0, 1.0, 1.0)});

    auto const first = m_painter->applyBlur(a);
    auto const second = m_painter->applyBlur(b);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (auto const& sample : {first, second}) {
        EXPECT_NE(sample.get(), a.get());
        EXPECT_NE(sample.get(), b.get());
    }
    EXPECT_NE(first.get(), second.get());

    // The caller's frames are left alone, and the first result still shows A's blur.
    QImage const inA = pictureA.convertToFormat(QImage::Format_RGBA8888);
    QImage const outA = readBack(a);
    QImage const outFirst = readBack(first);
    EXPECT_TRUE(sameRgba(outA, inA, 10, 20));
    EXPECT_TRUE(sameRgba(outFirst, inA, 10, 20));
    EXPECT_TRUE(sameRgba(outA, inA, 50, 20));
    EXPECT_EQ(readBack(b).pixel(10, 20), qRgba(255, 255, 0, 255));
    EXPECT_EQ(readBack(second).pixel(10, 20), qRgba(255, 255, 0, 255));
}

TEST_F(BlurPainterTest, AReleasedResultIsReusedWithoutAllocating)
{
    auto frame = frameOf(edgePicture(64, 32));
    m_painter->resetMask({QRectF(0.0, 0.0, 1.0, 1.0)});
    auto result = m_painter->applyBlur(frame);
    IVideoSample* const target = result.get();
    result.reset();
    for (int i = 0; i < 3; ++i) {
        result = m_painter->applyBlur(frame);
        EXPECT_EQ(result.get(), target);
        result.reset();
    }
}

TEST_F(BlurPainterTest, AReusedTargetIsClearedBeforeEachBlur)
{
    // Transparent pixels outside the mask must not show what the previous frame left behind.
    QImage opaque(32, 16, QImage::Format_RGBA8888);
    opaque.fill(QColor(0, 255, 0));
    QImage clear(32, 16, QImage::Format_RGBA8888);
    clear.fill(Qt::transparent);
    auto first = frameOf(opaque);
    auto second = frameOf(clear);
    m_painter->resetMask({QRectF(0.0, 0.0, 0.25, 0.25)});
    m_painter->applyBlur(first).reset();
    auto const result = m_painter->applyBlur(second);
    EXPECT_EQ(readBack(result).pixel(20, 10), qRgba(0, 0, 0, 0));
}

TEST_F(BlurPainterTest, TheTargetIsDroppedWhenHiddenMaskedAnewOrResized)
{
    auto frame = frameOf(edgePicture(64, 32));
    m_painter->resetMask({QRectF(0.0, 0.0, 1.0, 1.0)});
    m_painter->applyBlur(frame).reset();
    ASSERT_NE(m_painter->cachedSample(), nullptr);

    // Another non-empty mask keeps it; hiding drops it, and so does an empty mask followed by a non-empty one.
    m_painter->resetMask({QRectF(0.0, 0.0, 0.5, 0.5)});
    EXPECT_NE(m_painter->cachedSample(), nullptr);
    m_painter->setVisible(true);
    EXPECT_NE(m_painter->cachedSample(), nullptr);
    m_painter->setVisible(false);
    EXPECT_EQ(m_painter->cachedSample(), nullptr);

    m_painter->applyBlur(frame).reset();
    m_painter->resetMask({});
    EXPECT_NE(m_painter->cachedSample(), nullptr);
    m_painter->resetMask({QRectF(0.0, 0.0, 1.0, 1.0)});
    EXPECT_EQ(m_painter->cachedSample(), nullptr);

    // After hiding, the fresh target starts transparent black: nothing of an earlier frame remains.
    auto larger = frameOf(edgePicture(96, 48));
    auto const result = m_painter->applyBlur(larger);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->size(), QSize(96, 48));
    EXPECT_EQ(textureOf(result)->size(), QSize(96, 48));
}

// Kept in the folder's pictures folder for a person to look at.
void keepBlurPicture(QImage const& image, QString const& name)
{
    QString const folder = qEnvironmentVariable("VZ_TEST_PICTURES");
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// A smooth picture: both blurs leave it nearly as it is away from a region's border, so they can be compared.
QImage wavePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double const wave = std::sin(2 * M_PI * x / 80.0) * std::cos(2 * M_PI * y / 60.0);
            int const level = int(std::lround(128 + 100 * wave));
            image.setPixel(x, y, qRgb(level, 255 - level, 64 + level / 2));
        }
    return image;
}

// Single-pixel columns of black and white: any blur moves every pixel it touches far from its old value.
QImage columnPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x % 2 ? 0xffffffffu : 0xff000000u);
    return image;
}

// The same frame blurred by both painters through the painter interface, with the same mask.
TEST_F(BlurPainterTest, BlursTheRegionsTheSoftwarePainterBlursAndNearlyAlike)
{
    std::list<QRectF> const mask{QRectF(0.1, 0.15, 0.3, 0.4), QRectF(0.55, 0.5, 0.45, 0.5)};
    // Their pixels: left = trunc(x W), width = trunc(w W), likewise down.
    std::vector<QRect> const regions{QRect(128, 108, 384, 288), QRect(704, 360, 576, 360)};
    core::video::paint::Blur software;
    std::vector<core::video::render::IBlurPainter*> const painters{m_painter.get(), &software};
    for (auto* painter : painters)
        painter->resetMask(mask);

    auto const blurBoth = [&](QImage const& picture, char const* name) {
        std::shared_ptr<IVideoSample> gpuFrame = frameOf(picture);
        auto const gpuResult = painters[0]->applyBlur(gpuFrame);
        EXPECT_NE(gpuResult, nullptr);
        std::shared_ptr<IVideoSample> cpuFrame = std::make_shared<core::media::ImageSample>(picture);
        EXPECT_EQ(painters[1]->applyBlur(cpuFrame), cpuFrame);
        QImage const gpu = gpuResult ? readBack(gpuResult).convertToFormat(QImage::Format_ARGB32) : QImage();
        QImage const cpu =
            static_cast<core::media::ImageSample&>(*cpuFrame).image().convertToFormat(QImage::Format_ARGB32);
        keepBlurPicture(gpu, QStringLiteral("gl_blur_%1_opengl").arg(QLatin1String(name)));
        keepBlurPicture(cpu, QStringLiteral("gl_blur_%1_software").arg(QLatin1String(name)));
        return std::make_pair(gpu, cpu);
    };
    auto const inside = [&](int x, int y, int margin) {
        return std::any_of(regions.begin(), regions.end(),
                           [&](QRect const& r) { return r.adjusted(margin, margin, -margin, -margin).contains(x, y); });
    };

    // Which pixels change: exactly those of the regions, on both.
    QImage const columns = columnPicture(1280, 720);
    auto const [gpuColumns, cpuColumns] = blurBoth(columns, "columns");
    ASSERT_FALSE(gpuColumns.isNull());
    int gpuMisplaced = 0;
    int cpuMisplaced = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            bool const blurred = inside(x, y, 0);
            int const was = qRed(columns.pixel(x, y));
            gpuMisplaced += (std::abs(qRed(gpuColumns.pixel(x, y)) - was) > 40) != blurred;
            cpuMisplaced += (std::abs(qRed(cpuColumns.pixel(x, y)) - was) > 40) != blurred;
        }
    EXPECT_EQ(gpuMisplaced, 0);
    EXPECT_EQ(cpuMisplaced, 0);

    // How they blur: within a few levels of each other inside, away from the borders where the software blur
    // averages fewer pixels; equal outside.
    QImage const waves = wavePicture(1280, 720);
    auto const [gpuWaves, cpuWaves] = blurBoth(waves, "waves");
    ASSERT_FALSE(gpuWaves.isNull());
    int worstInside = 0;
    int worstOutside = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            QRgb const a = gpuWaves.pixel(x, y);
            QRgb const b = cpuWaves.pixel(x, y);
            int const distance = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                           std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            if (inside(x, y, 6))
                worstInside = std::max(worstInside, distance);
            else if (!inside(x, y, 0))
                worstOutside = std::max(worstOutside, distance);
        }
    EXPECT_LE(worstInside, 6) << "at most a few levels apart";
    EXPECT_LE(worstOutside, 1);
}

} // namespace
} // namespace blur_test
