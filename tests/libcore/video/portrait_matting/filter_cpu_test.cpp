// The matting filters' shared arithmetic (mask radii, composition parameters, the background's cover rectangle, the
// blur's weights and its plan at reduced size) and the filter for frames in main memory: the person sharp over the
// blurred frame, strong blurs made small and still close to the full Gaussian, the background outside the matte's
// region, the cover-scaled background or transparency, the mask grown and shrunk, and frames whose size changes.

#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/portrait_matting/cpu_filter.h"
#include "libcore/video/portrait_matting/matte.h"
#include "libcore/video/render/cpu_context.h"
#include "tests/libcore/video/portrait_matting/filter_support.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>
#include <numeric>

VZ_USE_TEST_MAIN(gui_application);

namespace matting_filter_test {

using namespace core::video::portrait_matting;

TEST(MattingFilterArithmetic, MorphologyRadiiFollowTheMaskSize)
{
    struct Case
    {
        QSize mask;
        int adjustment;
        QSize radii;
    };
    Case const cases[] = {
        {QSize(128, 72), 10, QSize(5, 2)},   // 72 x 10 / 256 = 2.8
        {QSize(56, 56), -1, QSize(1, 1)},    // 0.22 each way, raised to 1
        {QSize(128, 72), -25, QSize(12, 7)}, // the strongest shrinking
        {QSize(256, 144), 25, QSize(25, 14)}, {QSize(1, 1), 3, QSize(1, 1)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask.width() << "x" << c.mask.height() << " by " << c.adjustment);
        EXPECT_EQ(morphologyRadii(c.mask, c.adjustment), c.radii);
    }
}

TEST(MattingFilterArithmetic, TheMaskCoversTheRegionAndTheBackgroundTheOutput)
{
    // Region (10, 20)-(109, 219) of a 640 x 480 frame over a 1920 x 1080 background.
    QRect const region(QPoint(10, 20), QPoint(109, 219));
    QRect const cover = coverRect(QSize(640, 480), QSize(1920, 1080));
    MixTextureParams const params = mixTextureParams(region, QSize(640, 480), QSize(1920, 1080), cover);
    EXPECT_FLOAT_EQ(params.matteOffsetUV[0], 10.f);
    EXPECT_FLOAT_EQ(params.matteOffsetUV[1], 20.f);
    EXPECT_FLOAT_EQ(params.matteScaleUV[0], 0.01f);
    EXPECT_FLOAT_EQ(params.matteScaleUV[1], 0.005f);
    EXPECT_FLOAT_EQ(params.bgOffsetUV[0], 240.f / 1920.f);
    EXPECT_FLOAT_EQ(params.bgOffsetUV[1], 0.f);
    EXPECT_FLOAT_EQ(params.bgScaleUV[0], float(1440.0 / 640.0 / 1920.0));
    EXPECT_FLOAT_EQ(params.bgScaleUV[1], float(1080.0 / 480.0 / 1080.0));
}

TEST(MattingFilterArithmetic, TheBackgroundIsCutToTheFramesProportionsAndCentred)
{
    struct Case
    {
        QSize frame;
        QSize background;
        QRect cover;
    };
    Case const cases[] = {
        {QSize(640, 480), QSize(1920, 1080), QRect(240, 0, 1440, 1080)},
        {QSize(1920, 1080), QSize(640, 480), QRect(0, 60, 640, 360)},
        {QSize(1280, 720), QSize(1920, 1080), QRect(0, 0, 1920, 1080)},
        {QSize(100, 100), QSize(301, 200), QRect(50, 0, 200, 200)},
        // A background smaller than the frame is stretched over it.
        {QSize(640, 480), QSize(64, 36), QRect(8, 0, 48, 36)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width() << "x" << c.frame.height() << " in " << c.background.width()
                                        << "x" << c.background.height());
        EXPECT_EQ(coverRect(c.frame, c.background), c.cover);
    }
}

TEST(MattingFilterArithmetic, TheBlurKernelIsOpenCvsAndStopsAtTheStrongestBlur)
{
    struct Case
    {
        unsigned int sigma;
        std::size_t weights;
    };
    // OpenCV's 6 sigma + 1 taps for 8-bit pictures; a stored negative blur power read as unsigned is the strongest.
    Case const cases[] = {{0, 1}, {1, 4}, {10, 31}, {37, 112}, {100, 301}, {101, 301}, {unsigned(-37), 301}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.sigma);
        std::vector<float> const half = gaussianHalfKernel(c.sigma);
        ASSERT_EQ(half.size(), c.weights);
        double const sum = std::accumulate(half.begin() + 1, half.end(), 0.0) * 2.0 + half[0];
        EXPECT_NEAR(sum, 1.0, 1e-5);
        for (std::size_t i = 1; i < half.size(); ++i)
            EXPECT_LT(half[i], half[i - 1]) << "weight " << i;
    }
    std::vector<float> const ten = gaussianHalfKernel(10);
    EXPECT_NEAR(ten[10] / ten[0], std::exp(-0.5), 1e-5) << "one sigma out";

    // The reduced blurs' fractional sigmas: OpenCV's round(6 sigma + 1) made odd (4.25: 26.5, a half either way).
    struct Fraction
    {
        double sigma;
        std::size_t weights;
    };
    for (Fraction const c : {Fraction{4.5, 15}, Fraction{3.4, 11}, Fraction{4.58, 15}, Fraction{12.49, 39},
                             Fraction{4.25, 14}, Fraction{0.2, 2}, Fraction{0.0, 1}, Fraction{-1.0, 1}}) {
        SCOPED_TRACE(c.sigma);
        EXPECT_EQ(gaussianHalfKernel(c.sigma).size(), c.weights);
    }
}

TEST(MattingFilterArithmetic, StrongBlursAreMadeAtReducedSize)
{
    struct Case
    {
        unsigned int sigma;
        int factor;
        double reducedSigma;
    };
    // Reduced sigma: sqrt(sigma² - (k² - 1) / 12 - k² / 6) / k.
    Case const cases[] = {
        {0, 1, 0.0},
        {1, 1, 1.0},
        {6, 1, 6.0}, // the strongest exact blur
        {7, 2, std::sqrt(49.0 - 0.25 - 4.0 / 6.0) / 2.0},
        {10, 3, std::sqrt(100.0 - 8.0 / 12.0 - 1.5) / 3.0},
        {37, 8, std::sqrt(1369.0 - 63.0 / 12.0 - 64.0 / 6.0) / 8.0},
        {100, 8, std::sqrt(10000.0 - 63.0 / 12.0 - 64.0 / 6.0) / 8.0},
        {unsigned(-37), 8, std::sqrt(10000.0 - 63.0 / 12.0 - 64.0 / 6.0) / 8.0}, // a stored negative power
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.sigma);
        BlurPlan const plan = blurPlan(c.sigma);
        EXPECT_EQ(plan.factor, c.factor);
        EXPECT_NEAR(plan.sigma, c.reducedSigma, 1e-9);
    }
    struct Size
    {
        QSize frame;
        int factor;
        QSize reduced;
    };
    // Sides rounded up, never below one pixel.
    Size const sizes[] = {{QSize(1280, 720), 8, QSize(160, 90)},
                          {QSize(1366, 767), 8, QSize(171, 96)},
                          {QSize(5, 3), 8, QSize(1, 1)},
                          {QSize(203, 117), 1, QSize(203, 117)}};
    for (Size const& c : sizes) {
        SCOPED_TRACE(testing::Message() << c.frame.width() << "x" << c.frame.height() << " by " << c.factor);
        BlurPlan plan;
        plan.factor = c.factor;
        EXPECT_EQ(plan.reducedSize(c.frame), c.reduced);
    }
}

// The filter on pictures.

class MattingCpuFilter : public testing::Test
{
protected:
    CpuFilter m_filter;
};

// A frame of one colour blurs to itself up to its edges (they are repeated outside, not darkened), and with a mask
// of no person the output is that blur; with sigma 0 it is the frame.
TEST_F(MattingCpuFilter, TheBlurRepeatsTheEdges)
{
    QSize const size(48, 36);
    QImage uniform(size, QImage::Format_ARGB32_Premultiplied);
    uniform.fill(qRgb(200, 40, 90));
    QImage const blurred = m_filter.blurImage(uniform, filledMask(QSize(16, 9), 0), QRect(QPoint(0, 0), size), 20, 0);
    EXPECT_TRUE(agree(blurred, uniform, 1));

    QImage const frame = patternFrame(size);
    EXPECT_TRUE(agree(m_filter.blurImage(frame, filledMask(QSize(16, 9), 0), frame.rect(), 0, 0), frame, 0));
    QImage const soft = m_filter.blurImage(frame, filledMask(QSize(16, 9), 0), frame.rect(), 4, 0);
    EXPECT_FALSE(agree(soft, frame, 20)) << "the stripes are softened";
}

// Detail at several scales, so that a blur too weak, too strong, shifted or blocky shows.
QImage texturedFrame(QSize size)
{
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* const line = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            int const red = ((x / 5 + y / 5) % 2) ? 240 : 10;
            int const green = ((x / 23 + y / 17) % 2) ? 250 : 0;
            int const blue = ((x / 97) % 2 == (y / 61) % 2) ? 230 : 20;
            line[x] = qRgb(red, green, blue);
        }
    }
    return frame;
}

QImage exactGaussian(QImage const& frame, double sigma)
{
    QImage blurred(frame.size(), QImage::Format_ARGB32_Premultiplied);
    cv::Mat const source(frame.height(), frame.width(), CV_8UC4, const_cast<uchar*>(frame.constBits()),
                         std::size_t(frame.bytesPerLine()));
    cv::Mat target(blurred.height(), blurred.width(), CV_8UC4, blurred.bits(), std::size_t(blurred.bytesPerLine()));
    if (sigma > 0)
        cv::GaussianBlur(source, target, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
    else
        source.copyTo(target);
    return blurred;
}

struct Difference
{
    double mean = 0.0;
    int worst = 0;
};

Difference differenceOf(QImage const& a, QImage const& b)
{
    Difference d;
    long long total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QRgb const p = a.pixel(x, y);
            QRgb const q = b.pixel(x, y);
            for (int const c : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))}) {
                total += c;
                d.worst = std::max(d.worst, c);
            }
        }
    d.mean = double(total) / (4.0 * double(a.width()) * double(a.height()));
    return d;
}

// The blurs up to the strongest exact one are OpenCV's Gaussian of the frame, byte for byte.
TEST_F(MattingCpuFilter, WeakBlursAreTheExactGaussian)
{
    QImage const frame = texturedFrame(QSize(203, 117));
    for (unsigned int sigma = 0; sigma <= kExactBlurMaxSigma; ++sigma) {
        SCOPED_TRACE(sigma);
        QImage const background = m_filter.blurImage(frame, filledMask(QSize(16, 9), 0), frame.rect(), sigma, 0);
        EXPECT_TRUE(agree(background, exactGaussian(frame, sigma), 0));
    }
}

// A strong blur made at reduced size stays close to the Gaussian of the whole frame: at most 2 levels apart on
// average and 12 at any pixel more than 48 from the edges. Nearer the edges the two repeat different pixels outside
// the frame (the exact blur the last row, the reduced one the mean of the last rows it averaged), which on this
// picture's single-pixel-fine checks stays within 32 levels.
TEST_F(MattingCpuFilter, StrongBlursStayCloseToTheExactGaussian)
{
    struct Case
    {
        QSize frame;
        unsigned int sigma;
    };
    // Sides the factor divides and sides it does not.
    Case const cases[] = {{QSize(320, 180), 7},   {QSize(320, 180), 10}, {QSize(320, 180), 37},
                          {QSize(320, 180), 100}, {QSize(203, 117), 13}, {QSize(203, 117), 37}};
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width() << "x" << c.frame.height() << " sigma " << c.sigma);
        QImage const frame = texturedFrame(c.frame);
        QImage const reduced = m_filter.blurImage(frame, filledMask(QSize(16, 9), 0), frame.rect(), c.sigma, 0);
        QImage const exact = exactGaussian(frame, double(c.sigma));
        Difference const whole = differenceOf(reduced, exact);
        EXPECT_LE(whole.mean, 2.0);
        EXPECT_LE(whole.worst, 32);
        QRect const inner = frame.rect().adjusted(48, 48, -48, -48);
        EXPECT_LE(differenceOf(reduced.copy(inner), exact.copy(inner)).worst, 12);
        test_support::keepPicture(reduced,
                                  QStringLiteral("matting_cpu_reduced_blur_%1_%2").arg(c.frame.width()).arg(c.sigma));
    }
}

// The person sharp, the rest blurred; with the mask full the frame itself.
TEST_F(MattingCpuFilter, ThePersonStaysSharpOverTheBlurredFrame)
{
    QImage const frame = patternFrame(QSize(128, 96));
    QImage const mask = ellipseMask(QSize(128, 72));
    QImage const output = m_filter.blurImage(frame, mask, frame.rect(), 8, 0);
    QImage const backgroundOnly = m_filter.blurImage(frame, filledMask(mask.size(), 0), frame.rect(), 8, 0);
    test_support::keepPicture(output, QStringLiteral("matting_cpu_blur"));
    ASSERT_EQ(output.size(), frame.size());
    EXPECT_EQ(output.format(), QImage::Format_ARGB32_Premultiplied);
    for (QPoint const centre : {QPoint(64, 48), QPoint(60, 30), QPoint(70, 66)})
        EXPECT_EQ(output.pixel(centre), frame.pixel(centre)) << centre.x() << ", " << centre.y();
    for (QPoint const around : {QPoint(2, 2), QPoint(125, 50), QPoint(10, 90)})
        EXPECT_EQ(output.pixel(around), backgroundOnly.pixel(around)) << around.x() << ", " << around.y();
    EXPECT_TRUE(agree(m_filter.blurImage(frame, filledMask(mask.size(), 255), frame.rect(), 8, 0), frame, 0));
}

// The mask stretched over (10, 20)-(109, 219): outside it the background shows, inside the frame. A mask that is 0
// at its border (a person inside it) shows the background at every pixel outside; one that is not bleeds over the
// region's edge by the half texel linear filtering reads beyond it (1.8 pixels down here, 56 texels over 200 rows),
// and no further.
TEST_F(MattingCpuFilter, OutsideTheRegionTheBackgroundShows)
{
    QSize const size(160, 240);
    QRect const region(QPoint(10, 20), QPoint(109, 219));
    QImage const frame = patternFrame(size);
    QImage const background = translucentBackground(size);
    struct Case
    {
        char const* name;
        QImage mask;
        QRect showsBackground;
    };
    Case const cases[] = {
        {"person", ellipseMask(QSize(56, 56)), region},
        {"full", filledMask(QSize(56, 56), 255), region.adjusted(-1, -2, 1, 2)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QImage const output = m_filter.removeImage(frame, c.mask, region, &background, 0);
        test_support::keepPicture(output, QStringLiteral("matting_cpu_region_") + QString::fromLatin1(c.name));
        ASSERT_EQ(output.size(), size);
        int wrongOutside = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                if (!c.showsBackground.contains(x, y))
                    wrongOutside += output.pixel(x, y) != background.pixel(x, y);
            }
        EXPECT_EQ(wrongOutside, 0);
    }
    QImage const full = m_filter.removeImage(frame, filledMask(QSize(56, 56), 255), region, &background, 0);
    int wrongInside = 0;
    for (int y = region.top() + 2; y <= region.bottom() - 2; ++y)
        for (int x = region.left() + 1; x <= region.right() - 1; ++x)
            wrongInside += full.pixel(x, y) != frame.pixel(x, y);
    EXPECT_EQ(wrongInside, 0);
}

// The background's middle at the frame's proportions covers the frame: its side bands never show.
TEST_F(MattingCpuFilter, TheBackgroundCoversTheFrame)
{
    QSize const frameSize(64, 48);
    QImage background(192, 108, QImage::Format_ARGB32_Premultiplied);
    background.fill(qRgb(255, 0, 0));
    QRect const cover = coverRect(frameSize, background.size());
    ASSERT_EQ(cover, QRect(24, 0, 144, 108));
    QPainter(&background).fillRect(cover, QColor(0, 180, 0));
    QImage const output = m_filter.removeImage(patternFrame(frameSize), filledMask(QSize(8, 8), 0),
                                               QRect(QPoint(0, 0), frameSize), &background, 0);
    QImage green(frameSize, QImage::Format_ARGB32_Premultiplied);
    green.fill(qRgb(0, 180, 0));
    EXPECT_TRUE(agree(output, green, 0));
}

// Without a background, or with one that is not in main memory: the person over full transparency.
TEST_F(MattingCpuFilter, WithoutABackgroundThePersonIsOverTransparency)
{
    auto const frame = std::make_shared<core::media::ImageSample>(patternFrame(QSize(96, 72)));
    auto const matte = std::make_shared<CpuMatte>(ellipseMask(QSize(56, 56)));
    auto const onTexture = std::make_shared<core::media::TextureSample>(nullptr, false);
    core::video::render::CpuContext context;
    for (std::shared_ptr<core::media::IVideoSample> const& background :
         {std::shared_ptr<core::media::IVideoSample>(), std::shared_ptr<core::media::IVideoSample>(onTexture)}) {
        auto const result = m_filter.removeBG(frame, matte, frame->rect(), background, 0, &context);
        auto const* const image = dynamic_cast<core::media::ImageSample*>(result.get());
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->size(), frame->size());
        EXPECT_EQ(image->image().pixel(2, 2), 0u);
        EXPECT_EQ(image->image().pixel(93, 70), 0u);
        EXPECT_EQ(image->image().pixel(48, 36), frame->image().pixel(48, 36));
        test_support::keepPicture(image->image(), QStringLiteral("matting_cpu_transparent"));
    }
}

// Growing keeps every pixel of the person and adds around it; shrinking the reverse; 0 leaves the mask as it is.
TEST_F(MattingCpuFilter, TheMaskGrowsAndShrinks)
{
    QImage const mask = ellipseMask(QSize(128, 72));
    EXPECT_EQ(adjustMask(mask, 0), mask);
    int const area = personArea(mask);
    struct Case
    {
        int adjustment;
        bool grows;
    };
    for (Case const c : {Case{1, true}, Case{10, true}, Case{25, true}, Case{-1, false}, Case{-10, false}}) {
        SCOPED_TRACE(c.adjustment);
        QImage const adjusted = adjustMask(mask, c.adjustment);
        ASSERT_EQ(adjusted.size(), mask.size());
        ASSERT_EQ(adjusted.format(), QImage::Format_Grayscale8);
        int against = 0;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x) {
                int const before = mask.constScanLine(y)[x];
                int const after = adjusted.constScanLine(y)[x];
                against += c.grows ? after < before : after > before;
            }
        EXPECT_EQ(against, 0) << "pixels moved the wrong way";
        if (c.grows)
            EXPECT_GT(personArea(adjusted), area);
        else
            EXPECT_LT(personArea(adjusted), area);
    }
    // The strongest growing reads 2.4 texels across (0.2 x 12) and 1.4 down, and linear filtering the texel beside
    // the farthest read.
    QImage const dot = [] {
        QImage one = filledMask(QSize(128, 72), 0);
        one.scanLine(36)[64] = 255;
        return one;
    }();
    QImage const grown = adjustMask(dot, 25);
    EXPECT_GT(grown.constScanLine(36)[67], 0);
    EXPECT_EQ(grown.constScanLine(36)[68], 0);
    EXPECT_GT(grown.constScanLine(36)[61], 0);
    EXPECT_EQ(grown.constScanLine(36)[60], 0);
    EXPECT_GT(grown.constScanLine(38)[64], 0);
    EXPECT_EQ(grown.constScanLine(39)[64], 0);
}

// The blurred frame follows the frame's size, and so does the output.
TEST_F(MattingCpuFilter, AFrameOfAnotherSize)
{
    QRgb const colours[] = {qRgb(10, 200, 30), qRgb(250, 250, 0), qRgb(0, 0, 255)};
    QSize const sizes[] = {QSize(64, 48), QSize(96, 32), QSize(64, 48)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QImage frame(sizes[i], QImage::Format_ARGB32_Premultiplied);
        frame.fill(colours[i]);
        QImage const output = m_filter.blurImage(frame, ellipseMask(QSize(32, 18)), frame.rect(), 6, 0);
        EXPECT_TRUE(agree(output, frame, 1));
    }
}

// Samples in, an image sample of the frame's size out; nothing for what cannot be composed.
TEST_F(MattingCpuFilter, SamplesInAndOut)
{
    core::video::render::CpuContext context;
    auto const frame = std::make_shared<core::media::ImageSample>(patternFrame(QSize(40, 30)));
    auto const matte = std::make_shared<CpuMatte>(ellipseMask(QSize(56, 56)));
    auto const result = m_filter.blurBG(frame, matte, frame->rect(), 5, -3, &context);
    auto const* const image = dynamic_cast<core::media::ImageSample*>(result.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), frame->size());
    EXPECT_NE(result.get(), frame.get());
    EXPECT_TRUE(agree(image->image(), m_filter.blurImage(frame->image(), matte->mask(), frame->rect(), 5, -3), 0));

    auto const texture = std::make_shared<core::media::TextureSample>(nullptr, false);
    EXPECT_FALSE(m_filter.blurBG(texture, matte, frame->rect(), 5, 0, &context)) << "not in main memory";
    EXPECT_FALSE(m_filter.blurBG(frame, nullptr, frame->rect(), 5, 0, &context)) << "no matte";
    EXPECT_FALSE(m_filter.blurBG(frame, matte, QRect(), 5, 0, &context)) << "an empty region";
    EXPECT_FALSE(m_filter.removeBG(nullptr, matte, frame->rect(), nullptr, 0, &context)) << "no frame";
    EXPECT_FALSE(m_filter.blurBG(frame, std::make_shared<CpuMatte>(QImage()), frame->rect(), 5, 0, &context))
        << "a matte without a mask";
}

TEST_F(MattingCpuFilter, TheSoftwareBackEndGetsThisFilter)
{
    core::video::render::CpuContext context;
    std::shared_ptr<IFilter> const filter = createFilter(&context);
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->isValid());
    EXPECT_NE(dynamic_cast<CpuFilter*>(filter.get()), nullptr);
    EXPECT_FALSE(createFilter(nullptr));
}

} // namespace matting_filter_test
