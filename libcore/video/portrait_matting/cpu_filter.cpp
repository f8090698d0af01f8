/*
 * Puts a person, cut out by a grayscale mask, over a blurred copy of the frame or over another
 * picture, in main memory. blurBG and removeBG take the QImage out of the samples, hand it to
 * blurImage or removeImage, and wrap the result in a new sample. Both picture methods first grow
 * or shrink the mask with adjustMask, then let composeOverBackground mix frame and background row
 * by row on OpenCV's workers. The only state kept between calls is the pair m_blurred and
 * m_reduced, which blurImage overwrites, so two blurs on one filter must not overlap.
 */
#include "libcore/video/portrait_matting/cpu_filter.h"

#include "libcore/media/image_sample.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/portrait_matting/i_engine.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace core::video::portrait_matting {

namespace {

// Sampling coordinates are kept this close to the picture before they become integers: further out every texel a
// sample touches lies outside, which reads 0 all the same.
constexpr float kOutsideMargin = 2.f;

// One axis of a bilinear read. The columns and rows of a picture can be worked out separately,
// because the position on one axis does not depend on the other.
struct LinearTap
{
    // May lie outside the picture, for instance -1 for a read before the first texel centre, so a
    // reader must check both first and first + 1 against the side.
    int first = 0;
    float weight = 0.f;
};

// Where linear filtering reads at a coordinate in parts of a side of that many texels: the texel before it and the
// weight of the one after.
LinearTap linearTap(float uv, int side)
{
    // Texel centres lie at halves: with side 4, uv 0.5 gives 1.5, so first is 1 and weight 0.5,
    // while uv 0 gives -0.5, so first is -1 and weight 0.5.
    float texel = uv * float(side) - 0.5f;
    // Must come before the conversion to int, which is undefined for a float beyond int's range; a
    // tiny region makes such coordinates large.
    texel = std::clamp(texel, -kOutsideMargin, float(side) + kOutsideMargin);
    // floor and not a plain cast, which would turn -0.5 into 0 and make the weight negative.
    float const first = std::floor(texel);
    return {int(first), texel - first};
}

inline float lerp(float a, float b, float t)
{
    // With t of 0 this is exactly a, whatever finite b is. Taps clamped to the last texel rely on
    // it, since their second texel lies outside and reads as 0.
    return a + (b - a) * t;
}

// Keeps 0, 0.5 and 1 where they are and pushes other values towards the nearer end: 0.25 becomes
// 0.0625 * 2.5 = 0.15625.
inline float smoothstep01(float x)
{
    float const t = std::clamp(x, 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

inline std::uint8_t toByte(float value)
{
    // Adds a half and truncates, so 127.5 becomes 128. The clamp follows the conversion, so the
    // value itself must already fit an int.
    return std::uint8_t(std::clamp(int(value + 0.5f), 0, 255));
}

// An 8-bit channel picture read with linear filtering and 0 outside, in 0..1.
class GraySampler
{
public:
    // Keeps a bare pointer into the image's pixels: the image must outlive the sampler and stay
    // unmodified while it is used. The line length comes from bytesPerLine because QImage pads its
    // lines, so it can exceed the width.
    explicit GraySampler(QImage const& image)
        : m_bits(image.constBits()), m_stride(image.bytesPerLine()), m_width(image.width()), m_height(image.height())
    {}

    float texel(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return 0.f;
        // The row is widened before the multiplication, so that the offset is not computed in int.
        return float(m_bits[std::ptrdiff_t(y) * m_stride + x]) / 255.f;
    }

    // Mixes across in both rows, then down between them. Texels outside count as 0, so values fade
    // out over the picture's border.
    float at(LinearTap const& x, LinearTap const& y) const
    {
        float const top = lerp(texel(x.first, y.first), texel(x.first + 1, y.first), x.weight);
        float const bottom = lerp(texel(x.first, y.first + 1), texel(x.first + 1, y.first + 1), x.weight);
        return lerp(top, bottom, y.weight);
    }

    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    uchar const* m_bits;
    int m_stride;
    int m_width;
    int m_height;
};

// One direction of the growing or shrinking. Along the chosen axis each pixel takes the extreme of
// 2 * radius + 1 filtered reads; on the other axis the step is 0, so those reads stay on the texel
// centre.
QImage morphologyPass(QImage const& source, bool horizontal, bool dilation, int radius)
{
    GraySampler const sampler(source);
    int const width = source.width();
    int const height = source.height();
    QImage target(width, height, QImage::Format_Grayscale8);
    // The kernel's step of 0.2 texel, in parts of the mask (a side of one texel takes whole texels).
    float const stepX = horizontal ? 0.2f / float(std::max(width - 1, 1)) : 0.f;
    // Dividing by side - 1 while linearTap multiplies by side makes the real step slightly over
    // 0.2 texel: 0.2008 for a side of 256. A radius of 4 therefore reaches about 0.8 texel.
    float const stepY = horizontal ? 0.f : 0.2f / float(std::max(height - 1, 1));
    for (int y = 0; y < height; ++y) {
        uchar* const line = target.scanLine(y);
        float const startY = (float(y) + 0.5f) / float(height);
        for (int x = 0; x < width; ++x) {
            float const startX = (float(x) + 0.5f) / float(width);
            // The start value is the one that cannot win: 0 for a maximum, 1 for a minimum.
            float result = dilation ? 0.f : 1.f;
            for (int i = -radius; i <= radius; ++i) {
                float const value = sampler.at(linearTap(startX + stepX * float(i), width),
                                               linearTap(startY + stepY * float(i), height));
                // Reads beyond the border are 0, so shrinking also eats into a mask that touches
                // the border: at x = 0 of a white mask 256 wide, radius 4 reads down to about 0.2,
                // stored as 50.
                result = dilation ? std::max(result, value) : std::min(result, value);
            }
            line[x] = toByte(result * 255.f);
        }
    }
    return target;
}

// The picture as premultiplied ARGB32 bytes: itself when it already is, or opaque RGB32 (the same bytes).
QImage asPremultiplied(QImage const& image)
{
    if (image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32)
        return image;
    // Channels are mixed independently later on, which is only right with colour already
    // multiplied by alpha; otherwise the colour of transparent pixels would bleed into edges.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage asGrayscale8(QImage const& mask)
{
    if (mask.format() == QImage::Format_Grayscale8)
        return mask;
    return mask.convertToFormat(QImage::Format_Grayscale8);
}

// Asks the context's factory first and falls back to a plain image sample. The caller does not own
// the returned pointer and must keep the sample alive while using it. A null sample gives null,
// which lets removeBG pass on a missing background unchecked.
QImage* imageOfSample(media::IVideoSample* sample, render::IContext* context)
{
    if (!sample)
        return nullptr;
    if (context) {
        if (std::shared_ptr<render::IFactory> const factory = context->factory()) {
            if (QImage* const image = factory->imageOf(sample))
                return image;
        }
    }
    auto* const image = dynamic_cast<media::ImageSample*>(sample);
    return image ? &image->image() : nullptr;
}

// Turns a null picture into an empty pointer, which is how a failure in blurImage or removeImage
// reaches the caller of blurBG or removeBG.
std::shared_ptr<media::IVideoSample> sampleOf(QImage const& image, media::IVideoSample const& frame)
{
    if (image.isNull())
        return {};
    auto sample = std::make_shared<media::ImageSample>(image);
    // The result stands in for the frame, so it takes over the frame's time span.
    sample->m_startTime = frame.m_startTime;
    sample->m_endTime = frame.m_endTime;
    return sample;
}

} // namespace

// The radii count steps of about 0.2 texel, not whole texels. A 256 x 144 mask with adjustment -4
// gives 4 across and, from 2.25, 2 down.
QSize morphologyRadii(QSize maskSize, int adjustment)
{
    // Converted to double before abs, because the lowest int has no positive counterpart.
    double const amount = std::abs(double(adjustment));
    int const across = int(double(maskSize.width()) / 256.0 * amount);
    int const down = int(double(maskSize.height()) / 256.0 * amount);
    return QSize(std::max(across, 1), std::max(down, 1));
}

std::vector<float> gaussianHalfKernel(double sigma)
{
    sigma = std::min(sigma, double(kMaxBlurSigma));
    // Written as a negation so that NaN, which std::min above lets through, also ends as no blur.
    if (!(sigma > 0.0))
        return {1.f};
    // OpenCV's size for an 8-bit picture given no size: cvRound(sigma * 3 * 2 + 1) | 1. (cvRound takes halves to
    // even, lround away from zero: the two differ by one there, and the "| 1" makes them the same odd count.)
    int const size = int(std::lround(sigma * 6.0 + 1.0)) | 1;
    // For sigma 1 the size is 7, the radius 3, and the half kernel holds 4 weights.
    int const radius = size / 2;
    double const scale = -0.5 / (sigma * sigma);
    std::vector<double> weights(std::size_t(radius) + 1);
    double sum = 0.0;
    for (int i = 0; i <= radius; ++i) {
        weights[std::size_t(i)] = std::exp(scale * double(i) * double(i));
        // Each weight off the centre stands for two taps, so it counts twice. Dividing by this sum
        // makes the full kernel add up to 1; summing in double limits rounding before the weights
        // become floats.
        sum += i == 0 ? weights[0] : 2.0 * weights[std::size_t(i)];
    }
    std::vector<float> half(weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i)
        half[i] = float(weights[i] / sum);
    return half;
}

QSize BlurPlan::reducedSize(QSize frameSize) const
{
    // A factor below 1 would divide by zero or turn the size negative. Rounding up keeps the
    // leftover pixels: with factor 8, 1920 gives 240 and 1921 gives 241.
    int const k = std::max(factor, 1);
    return QSize(std::max((frameSize.width() + k - 1) / k, 1), std::max((frameSize.height() + k - 1) / k, 1));
}

BlurPlan blurPlan(unsigned int sigma)
{
    sigma = std::min(sigma, kMaxBlurSigma);
    BlurPlan plan;
    plan.sigma = double(sigma);
    if (sigma <= kExactBlurMaxSigma)
        return plan;
    // Sigma is at least 7 here, so the factor is at least 2; it reaches 8 at sigma 24 and stays
    // there.
    int const k = std::min(8, int(sigma / 3));
    // Sigma 37 gives factor 8: 1369 - 5.25 - 10.67 = 1353.08, whose root 36.78 divided by 8 is a
    // reduced sigma of about 4.6.
    double const s = double(sigma);
    double const kk = double(k) * double(k);
    plan.factor = k;
    // sigma >= 3k, so what is left out is never more than a small part of sigma².
    plan.sigma = std::sqrt(s * s - (kk - 1.0) / 12.0 - kk / 6.0) / double(k);
    return plan;
}

QRect coverRect(QSize frameSize, QSize backgroundSize)
{
    if (frameSize.isEmpty())
        return QRect(QPoint(0, 0), backgroundSize);
    // For a 1920 x 1080 frame and a 1000 x 1000 background this is 1000 x 562, placed at y = 219.
    // When the space left over is odd, the extra pixel falls to the right or bottom.
    QSize const size = frameSize.scaled(backgroundSize, Qt::KeepAspectRatio);
    QPoint const origin((backgroundSize.width() - size.width()) / 2, (backgroundSize.height() - size.height()) / 2);
    return QRect(origin, size);
}

// Divides by the sizes of region, output and background, so none of them may be empty. blurImage
// and removeImage turn away an empty region, and composeOverBackground supplies a size when there
// is no background.
MixTextureParams mixTextureParams(QRect const& region, QSize outputSize, QSize backgroundSize,
                                  QRect const& backgroundRect)
{
    QRectF const q(region);
    MixTextureParams params;
    params.matteOffsetUV[0] = float(q.x());
    params.matteOffsetUV[1] = float(q.y());
    // QRect's width already counts its inclusive right edge. A region starting at x = 50 and 100
    // pixels wide maps output pixel 50 to 0.5 / 100 = 0.005, half a pixel into the mask.
    params.matteScaleUV[0] = float(1.0 / q.width());
    params.matteScaleUV[1] = float(1.0 / q.height());
    double const bw = backgroundSize.width();
    double const bh = backgroundSize.height();
    params.bgOffsetUV[0] = float(double(backgroundRect.x()) / bw);
    params.bgOffsetUV[1] = float(double(backgroundRect.y()) / bh);
    // One output pixel's step, first in background pixels (rectangle over output), then as a part
    // of the whole background.
    params.bgScaleUV[0] = float(double(backgroundRect.width()) / double(outputSize.width()) / bw);
    params.bgScaleUV[1] = float(double(backgroundRect.height()) / double(outputSize.height()) / bh);
    return params;
}

QImage adjustMask(QImage const& mask, int adjustment)
{
    // Returning early matters: the radii are at least 1 even for 0, so the passes would still
    // alter the mask.
    if (adjustment == 0 || mask.isNull())
        return mask;
    QImage const source = asGrayscale8(mask);
    QSize const radii = morphologyRadii(source.size(), adjustment);
    bool const dilation = adjustment > 0;
    // Two passes cost the sum of the two kernel lengths per pixel, where one rectangular kernel
    // would cost their product. The second pass must read the first one's result.
    return morphologyPass(morphologyPass(source, true, dilation, radii.width()), false, dilation, radii.height());
}

QImage composeOverBackground(QImage const& frameImage, QImage const& maskImage, QRect const& region,
                             QImage const* backgroundImage, QRect const& backgroundRect, BackgroundEdge edge)
{
    QImage const frame = asPremultiplied(frameImage);
    QImage const mask = asGrayscale8(maskImage);
    QImage const background = backgroundImage ? asPremultiplied(*backgroundImage) : QImage();
    int const width = frame.width();
    int const height = frame.height();
    QImage output(width, height, QImage::Format_ARGB32_Premultiplied);
    // Also the way out for an empty frame, since a QImage without width or height is null.
    if (output.isNull())
        return output;

    // Without a background the frame's size takes its place, so the parameters below stay finite
    // although no background pixel is read.
    QSize const bgSize = background.isNull() ? frame.size() : background.size();
    QRect const bgRect = background.isNull() ? QRect(QPoint(0, 0), bgSize) : backgroundRect;
    MixTextureParams const params = mixTextureParams(region, frame.size(), bgSize, bgRect);

    // The filtering of each column and row, worked out once.
    std::vector<LinearTap> maskX(static_cast<std::size_t>(width));
    std::vector<LinearTap> bgX(static_cast<std::size_t>(width));
    std::vector<LinearTap> maskY(static_cast<std::size_t>(height));
    std::vector<LinearTap> bgY(static_cast<std::size_t>(height));
    for (int x = 0; x < width; ++x) {
        maskX[std::size_t(x)] =
            linearTap((float(x) - params.matteOffsetUV[0] + 0.5f) * params.matteScaleUV[0], mask.width());
        // With a 1920 frame over a picture reduced to 240, pixel 0 lands at 0.5 / 8 - 0.5 =
        // -0.4375, before the first texel centre; this is the read that repeated edges catch.
        bgX[std::size_t(x)] = linearTap((float(x) + 0.5f) * params.bgScaleUV[0] + params.bgOffsetUV[0], bgSize.width());
    }
    for (int y = 0; y < height; ++y) {
        maskY[std::size_t(y)] =
            linearTap((float(y) - params.matteOffsetUV[1] + 0.5f) * params.matteScaleUV[1], mask.height());
        bgY[std::size_t(y)] =
            linearTap((float(y) + 0.5f) * params.bgScaleUV[1] + params.bgOffsetUV[1], bgSize.height());
    }
    // Repeated edges: a read that reaches past the first or last texel takes that texel alone.
    if (edge == BackgroundEdge::Repeated) {
        // Applied to the background's taps alone. The mask's must keep reading 0 outside, or the
        // person's edge values would spread beyond the region.
        auto const clampTaps = [](std::vector<LinearTap>& taps, int side) {
            for (LinearTap& tap : taps) {
                if (tap.first < 0)
                    tap = {0, 0.f};
                else if (tap.first >= side - 1)
                    tap = {side - 1, 0.f};
            }
        };
        clampTaps(bgX, bgSize.width());
        clampTaps(bgY, bgSize.height());
    }
    // A background of the frame's size taken whole is read at its texel centres: texel for texel.
    bool const direct = !background.isNull() && bgSize == frame.size() && bgRect == QRect(QPoint(0, 0), bgSize);

    int const bgWidth = bgSize.width();
    // Called by several workers, each with its own range of rows and its own bgRow. The output has
    // no other holder, so scanLine gives this very buffer and does not detach to a copy.
    auto const composeRows = [&](cv::Range const& rows) {
        // The background's two rows of this output row mixed down the column, four channels a texel: each output
        // pixel then mixes two of them across.
        std::vector<float> bgRow;
        for (int y = rows.start; y < rows.end; ++y) {
            auto const* const fg = reinterpret_cast<QRgb const*>(frame.constScanLine(y));
            auto* const out = reinterpret_cast<QRgb*>(output.scanLine(y));
            LinearTap const my = maskY[std::size_t(y)];
            LinearTap const by = bgY[std::size_t(y)];
            int const maskWidth = mask.width();
            int const maskHeight = mask.height();
            // A null row pointer means the row lies outside the mask and reads as 0. On the upper
            // border my.first is -1, so mask0 is null while mask1 is row 0.
            uchar const* const mask0 = my.first >= 0 && my.first < maskHeight ? mask.constScanLine(my.first) : nullptr;
            uchar const* const mask1 =
                my.first + 1 >= 0 && my.first + 1 < maskHeight ? mask.constScanLine(my.first + 1) : nullptr;
            bool const bgRows[2] = {!background.isNull() && by.first >= 0 && by.first < bgSize.height(),
                                    !background.isNull() && by.first + 1 >= 0 && by.first + 1 < bgSize.height()};
            auto const* const bgLines = direct ? reinterpret_cast<QRgb const*>(background.constScanLine(y)) : nullptr;
            QRgb const* const bgLine0 =
                bgRows[0] ? reinterpret_cast<QRgb const*>(background.constScanLine(by.first)) : nullptr;
            QRgb const* const bgLine1 =
                bgRows[1] ? reinterpret_cast<QRgb const*>(background.constScanLine(by.first + 1)) : nullptr;
            // Mixing down once for the whole background row saves repeating it for each output
            // pixel. When neither row exists bgRow may hold an earlier row's values, so the read
            // further down repeats this test.
            if (!direct && (bgLine0 || bgLine1)) {
                bgRow.resize(std::size_t(bgWidth) * 4);
                for (int i = 0; i < bgWidth; ++i) {
                    // A missing row counts as transparent black, which fades a picture's border
                    // out instead of cutting it.
                    QRgb const upper = bgLine0 ? bgLine0[i] : 0;
                    QRgb const lower = bgLine1 ? bgLine1[i] : 0;
                    float* const mixed = bgRow.data() + std::size_t(i) * 4;
                    mixed[0] = lerp(float(qBlue(upper)), float(qBlue(lower)), by.weight);
                    mixed[1] = lerp(float(qGreen(upper)), float(qGreen(lower)), by.weight);
                    mixed[2] = lerp(float(qRed(upper)), float(qRed(lower)), by.weight);
                    mixed[3] = lerp(float(qAlpha(upper)), float(qAlpha(lower)), by.weight);
                }
            }
            // A row the mask does not reach is the background's.
            if (!mask0 && !mask1 && (direct || background.isNull())) {
                if (direct)
                    std::memcpy(out, bgLines, std::size_t(width) * sizeof(QRgb));
                else
                    std::memset(out, 0, std::size_t(width) * sizeof(QRgb));
                // A scaled background does not take this shortcut: its pixels still need mixing
                // across in the loop below.
                continue;
            }
            for (int x = 0; x < width; ++x) {
                // The four texels first: where they are all 0 or all 255, so is alpha, and most pixels are.
                LinearTap const mx = maskX[std::size_t(x)];
                bool const left = mx.first >= 0 && mx.first < maskWidth;
                bool const right = mx.first + 1 >= 0 && mx.first + 1 < maskWidth;
                int const t00 = mask0 && left ? mask0[mx.first] : 0;
                int const t10 = mask0 && right ? mask0[mx.first + 1] : 0;
                int const t01 = mask1 && left ? mask1[mx.first] : 0;
                int const t11 = mask1 && right ? mask1[mx.first + 1] : 0;
                float alpha = 0.f;
                // The bitwise and is 255 only when the four are 255; the or in the next test is 0
                // only when the four are 0.
                if ((t00 & t10 & t01 & t11) == 255) {
                    alpha = 1.f;
                } else if ((t00 | t10 | t01 | t11) != 0) {
                    float const top = lerp(float(t00) / 255.f, float(t10) / 255.f, mx.weight);
                    float const bottom = lerp(float(t01) / 255.f, float(t11) / 255.f, mx.weight);
                    alpha = lerp(top, bottom, my.weight);
                    // Four rounds steepen the mask's soft edge: 0.25 goes to 0.156, 0.066, 0.012
                    // and 0.0005, while 0.5 stays. Since 0 and 1 stay as well, skipping this for
                    // uniform texels changes nothing.
                    for (int i = 0; i < 4; ++i)
                        alpha = smoothstep01(alpha);
                }

                // Also taken when the rounds above have rounded up to 1. The frame's pixel is
                // copied unchanged and the background is not read.
                if (alpha >= 1.f) {
                    out[x] = fg[x];
                    continue;
                }
                float bg[4] = {0.f, 0.f, 0.f, 0.f};
                if (direct) {
                    QRgb const p = bgLines[x];
                    if (alpha <= 0.f) {
                        out[x] = p;
                        continue;
                    }
                    bg[0] = float(qBlue(p));
                    bg[1] = float(qGreen(p));
                    bg[2] = float(qRed(p));
                    bg[3] = float(qAlpha(p));
                } else if (bgLine0 || bgLine1) {
                    LinearTap const bx = bgX[std::size_t(x)];
                    float const none[4] = {0.f, 0.f, 0.f, 0.f};
                    // A tap outside the row points to four zeros. With repeated edges that happens
                    // only to the right texel of the last column, whose weight is 0.
                    float const* const left =
                        bx.first >= 0 && bx.first < bgWidth ? bgRow.data() + std::size_t(bx.first) * 4 : none;
                    float const* const right = bx.first + 1 >= 0 && bx.first + 1 < bgWidth
                                                   ? bgRow.data() + std::size_t(bx.first + 1) * 4
                                                   : none;
                    for (int c = 0; c < 4; ++c)
                        bg[c] = lerp(left[c], right[c], bx.weight);
                } else if (alpha <= 0.f) {
                    // Neither person nor background here: fully transparent.
                    out[x] = 0;
                    continue;
                }
                QRgb const f = fg[x];
                float const front[4] = {float(qBlue(f)), float(qGreen(f)), float(qRed(f)), float(qAlpha(f))};
                std::uint8_t mixed[4];
                // Alpha is mixed like the colours, which keeps the result premultiplied: opaque
                // white at 0.5 over nothing becomes 128 in all four channels.
                for (int c = 0; c < 4; ++c)
                    mixed[c] = toByte(lerp(bg[c], front[c], alpha));
                // The arrays run blue, green, red, alpha, while qRgba takes red first.
                out[x] = qRgba(mixed[2], mixed[1], mixed[0], mixed[3]);
            }
        }
    };
    // Asks for stripes of about 16 rows, so 1080 rows make some 67. The call returns only when the
    // rows are done, which keeps the locals captured by reference alive.
    cv::parallel_for_(cv::Range(0, height), composeRows, std::max(1.0, double(height) / 16.0));
    return output;
}

CpuFilter::CpuFilter() = default;

CpuFilter::~CpuFilter() = default;

bool CpuFilter::isValid() const
{
    return true;
}

QImage CpuFilter::blurImage(QImage const& frameImage, QImage const& mask, QRect const& region, unsigned int sigma,
                            int adjustment)
{
    if (frameImage.isNull() || mask.isNull() || region.isEmpty())
        return {};
    QImage const frame = asPremultiplied(frameImage);
    // blurPlan clamps its own copy; the full-size blur below uses this variable directly.
    sigma = std::min(sigma, kMaxBlurSigma);
    BlurPlan const plan = blurPlan(sigma);
    QSize const blurredSize = plan.reducedSize(frame.size());
    // The old pixels need no clearing, since each branch below rewrites the whole picture.
    if (m_blurred.size() != blurredSize)
        m_blurred = QImage(blurredSize, QImage::Format_ARGB32_Premultiplied);
    if (m_blurred.isNull())
        return {};
    // Wraps the frame's pixels without copying. constBits avoids a detach, and the cast is there
    // only because cv::Mat takes a non-const pointer; source is only read.
    cv::Mat const source(frame.height(), frame.width(), CV_8UC4, const_cast<uchar*>(frame.constBits()),
                         std::size_t(frame.bytesPerLine()));
    // OpenCV writes into this memory only while the Mat already has the result's size and type;
    // otherwise it would allocate its own and m_blurred would keep old pixels. blurredSize ensures
    // the match: it is the frame's size at factor 1 and that of m_reduced otherwise.
    cv::Mat target(m_blurred.height(), m_blurred.width(), CV_8UC4, m_blurred.bits(),
                   std::size_t(m_blurred.bytesPerLine()));
    // OpenCV cannot derive a kernel from sigma 0, so the frame is copied and the person ends up
    // over the unblurred frame.
    if (sigma == 0) {
        source.copyTo(target);
    } else if (plan.factor == 1) {
        cv::GaussianBlur(source, target, cv::Size(0, 0), double(sigma), double(sigma), cv::BORDER_REPLICATE);
    } else {
        if (m_reduced.size() != blurredSize)
            m_reduced = QImage(blurredSize, QImage::Format_ARGB32_Premultiplied);
        if (m_reduced.isNull())
            return {};
        cv::Mat reduced(m_reduced.height(), m_reduced.width(), CV_8UC4, m_reduced.bits(),
                        std::size_t(m_reduced.bytesPerLine()));
        cv::resize(source, reduced, reduced.size(), 0.0, 0.0, cv::INTER_AREA);
        // Uses the plan's sigma, measured in reduced pixels, not the sigma asked for.
        cv::GaussianBlur(reduced, target, cv::Size(0, 0), plan.sigma, plan.sigma, cv::BORDER_REPLICATE);
    }
    // Passing the whole blurred picture as the background rectangle makes the composition scale it
    // back up. At factor 1 the sizes agree and it is read texel for texel.
    return composeOverBackground(frame, adjustMask(mask, adjustment), region, &m_blurred, m_blurred.rect(),
                                 BackgroundEdge::Repeated);
}

QImage CpuFilter::removeImage(QImage const& frame, QImage const& mask, QRect const& region, QImage const* background,
                              int adjustment)
{
    if (frame.isNull() || mask.isNull() || region.isEmpty())
        return {};
    // A null picture is treated like no background, so coverRect never sees its empty size.
    bool const usable = background && !background->isNull();
    QRect const cover = usable ? coverRect(frame.size(), background->size()) : QRect();
    return composeOverBackground(frame, adjustMask(mask, adjustment), region, usable ? background : nullptr, cover);
}

std::shared_ptr<media::IVideoSample> CpuFilter::blurBG(std::shared_ptr<media::IVideoSample> const& frame,
                                                       std::shared_ptr<IMatte> const& matte, QRect const& region,
                                                       unsigned int sigma, int adjustment, render::IContext* context)
{
    QImage const* const image = imageOfSample(frame.get(), context);
    if (!image || !matte)
        return {};
    // The frame can be dereferenced here: a null one yields no image and has already returned.
    return sampleOf(blurImage(*image, matte->mask(), region, sigma, adjustment), *frame);
}

std::shared_ptr<media::IVideoSample> CpuFilter::removeBG(std::shared_ptr<media::IVideoSample> const& frame,
                                                         std::shared_ptr<IMatte> const& matte, QRect const& region,
                                                         std::shared_ptr<media::IVideoSample> const& background,
                                                         int adjustment, render::IContext* context)
{
    QImage const* const image = imageOfSample(frame.get(), context);
    if (!image || !matte)
        return {};
    // Null when there is no background or it is not available as an image; removeImage then leaves
    // the surroundings transparent.
    QImage const* const picture = imageOfSample(background.get(), context);
    return sampleOf(removeImage(*image, matte->mask(), region, picture, adjustment), *frame);
}

} // namespace core::video::portrait_matting
