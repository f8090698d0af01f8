#pragma once

#include "libcore/video/portrait_matting/i_filter.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

namespace core::media {
class ImageSample;
}

namespace core::video::portrait_matting {

// The arithmetic the main-memory filter and the Vulkan kernels share, so that both give the same picture.

// The strongest blur a filter makes (pixels of sigma): a layer's blur power goes up to it; anything stronger is taken
// as it, so that no stored value builds a kernel of thousands of taps.
inline constexpr unsigned int kMaxBlurSigma = 100;

// How far the mask is grown or shrunk for an adjustment, in mask texels: across the integer part of
// width / 256 * |adjustment|, down the same of the height, each at least 1 (for adjustment 0 as well; the caller
// leaves the mask alone then).
QSize morphologyRadii(QSize maskSize, int adjustment);

// The weights of a Gaussian of that sigma (pixels; clamped to kMaxBlurSigma, 0 or less is none) as OpenCV builds
// them for an 8-bit picture when it is given no kernel size: round(6 * sigma + 1) taps, raised to an odd count,
// summing to 1. The first weight is the centre's, weight i that of the pixels i away on either side. No blur is {1}.
std::vector<float> gaussianHalfKernel(double sigma);

// Blurs up to this sigma are made at the frame's own size, exactly.
inline constexpr unsigned int kExactBlurMaxSigma = 6;

// How the background blur of a sigma (clamped to kMaxBlurSigma) is made: a strong Gaussian at full size costs far
// more than a frame's time, so above kExactBlurMaxSigma the frame is area-averaged down by an integer factor
// (min(8, sigma / 3), so that at least 3 reduced pixels make one sigma), blurred there, and read back up with
// linear filtering (edges repeated) where the person is composed over it. The reduced sigma leaves out what the
// area averaging and the linear filtering blur by themselves (variances (k² - 1) / 12 and k² / 6 of a full-size
// pixel), so that the whole stays a blur of the sigma asked for.
struct BlurPlan
{
    // 1: at the frame's size.
    int factor = 1;
    // The sigma of the blur at the reduced size (the sigma itself for factor 1).
    double sigma = 0.0;

    // The reduced picture of a frame of that size: each side divided by the factor, rounded up (so at least 1).
    QSize reducedSize(QSize frameSize) const;
};
BlurPlan blurPlan(unsigned int sigma);

// The largest rectangle of the frame's proportions inside the background, centred: where a background is taken from
// for a frame it covers. The whole background for an empty frame size.
QRect coverRect(QSize frameSize, QSize backgroundSize);

// What the composition is told, in 32-bit floats (the bytes of the kernel "applyAlphaMask"):
//  - alpha at output pixel p is the mask at ((p - matteOffsetUV + 0.5) * matteScaleUV), in parts of the mask;
//  - the background colour there is the background at ((p + 0.5) * bgScaleUV + bgOffsetUV), in parts of it.
struct MixTextureParams
{
    float matteOffsetUV[2] = {0.f, 0.f};
    float matteScaleUV[2] = {0.f, 0.f};
    float bgOffsetUV[2] = {0.f, 0.f};
    float bgScaleUV[2] = {0.f, 0.f};
};
static_assert(sizeof(MixTextureParams) == 32, "The kernel reads the parameters as 32 bytes.");

// The parameters for a mask stretched over region (frame pixels, right and bottom inclusive) of an output of that
// size, over backgroundRect of a background of that size; computed in double precision.
MixTextureParams mixTextureParams(QRect const& region, QSize outputSize, QSize backgroundSize,
                                  QRect const& backgroundRect);

// The mask (Format_Grayscale8) grown (adjustment > 0) or shrunk (< 0): a horizontal then a vertical pass, each
// taking the largest (growing) or smallest (shrinking) of the mask read 2 * radius + 1 times at steps of 0.2 texel
// around the pixel, linearly filtered with 0 outside the mask; each pass's result kept in 8 bits. The mask itself
// for adjustment 0.
QImage adjustMask(QImage const& mask, int adjustment);

// How the background is read outside its picture.
enum class BackgroundEdge
{
    // As transparency (a background picture of the user's).
    Transparent,
    // As its nearest pixel (a reduced blurred frame, whose edge pixels a full-size read reaches past).
    Repeated,
};

// The person over the background: per output pixel the mask (read with linear filtering, 0 outside it, so 0 outside
// the region) passed four times through smoothstep(0, 1, .), and the frame's pixel mixed over the background's
// (also read with linear filtering, outside it as edge says) by it. All three pictures premultiplied ARGB32 (or
// opaque RGB32); no background is full transparency. The result is premultiplied ARGB32 of the frame's size.
QImage composeOverBackground(QImage const& frame, QImage const& mask, QRect const& region, QImage const* background,
                             QRect const& backgroundRect, BackgroundEdge edge = BackgroundEdge::Transparent);

// The filter for frames in main memory (image samples, or whatever the context's factory shows as an image). The
// blur is OpenCV's Gaussian with clamped edges, above kExactBlurMaxSigma on the frame reduced by OpenCV's area
// interpolation as blurPlan says; the result is a new image sample.
//
// Threads: one caller at a time (see IFilter); OpenCV spreads the blur and the composition over its own workers.
class CpuFilter : public IFilter
{
public:
    CpuFilter();
    ~CpuFilter() override;

    CpuFilter(CpuFilter const&) = delete;
    CpuFilter& operator=(CpuFilter const&) = delete;

    // Always.
    bool isValid() const override;
    std::shared_ptr<media::IVideoSample> blurBG(std::shared_ptr<media::IVideoSample> const& frame,
                                                std::shared_ptr<IMatte> const& matte, QRect const& region,
                                                unsigned int sigma, int adjustment, render::IContext* context) override;
    // The background is used when it is held in main memory (an image sample, or what the context's factory shows
    // as an image); any other, or none, gives transparency.
    std::shared_ptr<media::IVideoSample> removeBG(std::shared_ptr<media::IVideoSample> const& frame,
                                                  std::shared_ptr<IMatte> const& matte, QRect const& region,
                                                  std::shared_ptr<media::IVideoSample> const& background,
                                                  int adjustment, render::IContext* context) override;

    // The same on pictures: the frame and the background as premultiplied ARGB32 (or RGB32), the mask as
    // Format_Grayscale8. Null for a null frame or mask, or an empty region.
    QImage blurImage(QImage const& frame, QImage const& mask, QRect const& region, unsigned int sigma, int adjustment);
    QImage removeImage(QImage const& frame, QImage const& mask, QRect const& region, QImage const* background,
                       int adjustment);

private:
    // The blurred frame (reduced as the plan says), kept for the next call of the same size; and the reduced frame
    // it is blurred from.
    QImage m_blurred;
    QImage m_reduced;
};

} // namespace core::video::portrait_matting
