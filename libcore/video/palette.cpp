/*
 * Recolours 32-bit pixels in place by a palette, and compares, clamps, saves and loads palettes.
 * applyPalette clamps its palette once, turns it into the offsets and factors of an Adjustment,
 * then walks the rows of the clipped area. Where SSE2 is available, groups of four pixels go
 * through a VectorAdjustment and the rest of the row through the Adjustment. Both must give the
 * same result for a pixel, so a change to one formula belongs in the other too.
 */
#include "libcore/video/palette.h"

#include <QDataStream>
#include <QImage>
#include <QRect>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace core::video {

namespace {

constexpr std::int32_t limit = 255;

std::int32_t clampValue(std::int32_t value)
{
    return std::clamp(value, -limit, limit);
}

int clampChannel(int value)
{
    return std::clamp(value, 0, 255);
}

// The per-pixel arithmetic, in integers with division truncating towards zero.
struct Adjustment
{
    int redOffset;
    int greenOffset;
    int blueOffset;
    int multiplier;
    int saturation;

    // Expects values already clamped by makeValid: the offsets then lie in -510..510 and the
    // multiplier in 0..510. A contrast of 0 scales by 255/256, so a channel of 100 becomes 25500 /
    // 256 = 99.
    explicit Adjustment(Palette const& p)
        : redOffset(p.brightness + p.redIntensity), greenOffset(p.brightness + p.greenIntensity),
          blueOffset(p.brightness + p.blueIntensity), multiplier(p.contrast + 255),
          saturation(p.grayscale ? -255 : p.saturation)
    {}

    // Reads the pixel as 0xAARRGGBB and keeps its alpha. The first stage is not clamped, so luma
    // may come from values outside 0..255; only the final channels are held to that range. With
    // brightness 10 and grayscale, the channels 200, 100, 50 become 209, 109, 59 with luma 133,
    // and then 134, 132, 132: grey to within a step or two, as -255 / 256 does not quite cancel
    // the differences.
    std::uint32_t apply(std::uint32_t pixel) const
    {
        int const r = int((pixel >> 16) & 0xffu);
        int const g = int((pixel >> 8) & 0xffu);
        int const b = int(pixel & 0xffu);
        int const r1 = redOffset + multiplier * r / 256;
        int const g1 = greenOffset + multiplier * g / 256;
        int const b1 = blueOffset + multiplier * b / 256;
        int const luma = (299 * r1 + 587 * g1 + 114 * b1) / 1000;
        int const r2 = clampChannel(r1 + saturation * (r1 - luma) / 256);
        int const g2 = clampChannel(g1 + saturation * (g1 - luma) / 256);
        int const b2 = clampChannel(b1 + saturation * (b1 - luma) / 256);
        return (pixel & 0xff000000u) | (std::uint32_t(r2) << 16) | (std::uint32_t(g2) << 8) | std::uint32_t(b2);
    }
};

#if defined(__SSE2__)
// Four pixels at a time. Every intermediate value is an integer well below 2^24, so single floats hold it exactly;
// dividing by 256 is exact, and truncating a quotient by 1000 cannot cross an integer, because the rounding error
// of the division is far below the distance 1/1000 to the next integer. The results equal the integer path's.
class VectorAdjustment
{
public:
    explicit VectorAdjustment(Adjustment const& a)
        : m_redOffset(_mm_set1_ps(float(a.redOffset))), m_greenOffset(_mm_set1_ps(float(a.greenOffset))),
          m_blueOffset(_mm_set1_ps(float(a.blueOffset))), m_multiplier(_mm_set1_ps(float(a.multiplier))),
          m_saturation(_mm_set1_ps(float(a.saturation)))
    {}

    // Overwrites four pixels, so the caller must have four left in the row. Loads and stores are
    // unaligned because an area may start at any column.
    void apply(std::uint32_t* pixels) const
    {
        __m128i const in = _mm_loadu_si128(reinterpret_cast<__m128i const*>(pixels));
        __m128i const byte = _mm_set1_epi32(0xff);
        __m128 const r = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(in, 16), byte));
        __m128 const g = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(in, 8), byte));
        __m128 const b = _mm_cvtepi32_ps(_mm_and_si128(in, byte));

        __m128 const r1 = _mm_add_ps(m_redOffset, truncatedQuarter(_mm_mul_ps(m_multiplier, r)));
        __m128 const g1 = _mm_add_ps(m_greenOffset, truncatedQuarter(_mm_mul_ps(m_multiplier, g)));
        __m128 const b1 = _mm_add_ps(m_blueOffset, truncatedQuarter(_mm_mul_ps(m_multiplier, b)));
        __m128 const weighted =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(299.0f), r1), _mm_mul_ps(_mm_set1_ps(587.0f), g1)),
                       _mm_mul_ps(_mm_set1_ps(114.0f), b1));
        __m128 const luma = truncate(_mm_div_ps(weighted, _mm_set1_ps(1000.0f)));

        __m128i const r2 = saturate(r1, luma);
        __m128i const g2 = saturate(g1, luma);
        __m128i const b2 = saturate(b1, luma);
        __m128i const alpha = _mm_and_si128(in, _mm_set1_epi32(int(0xff000000u)));
        __m128i const out =
            _mm_or_si128(_mm_or_si128(alpha, _mm_slli_epi32(r2, 16)), _mm_or_si128(_mm_slli_epi32(g2, 8), b2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), out);
    }

private:
    static __m128 truncate(__m128 value) { return _mm_cvtepi32_ps(_mm_cvttps_epi32(value)); }
    // value / 256, truncated towards zero.
    static __m128 truncatedQuarter(__m128 value) { return truncate(_mm_mul_ps(value, _mm_set1_ps(1.0f / 256.0f))); }

    // channel + saturation * (channel - luma) / 256, clamped to 0..255.
    __m128i saturate(__m128 channel, __m128 luma) const
    {
        // The push is truncated before it is added, as in the integer path. Truncating the sum
        // would differ: 209 - 75.7 has to give 134, not 133.
        __m128 const pushed = truncatedQuarter(_mm_mul_ps(m_saturation, _mm_sub_ps(channel, luma)));
        // Clamping keeps each lane within one byte, so the shifts in apply cannot spill into a
        // neighbouring channel.
        __m128 const value = _mm_min_ps(_mm_max_ps(_mm_add_ps(channel, pushed), _mm_setzero_ps()), _mm_set1_ps(255.0f));
        return _mm_cvttps_epi32(value);
    }

    __m128 m_redOffset;
    __m128 m_greenOffset;
    __m128 m_blueOffset;
    __m128 m_multiplier;
    __m128 m_saturation;
};
#endif

} // namespace

bool Palette::operator==(Palette const& other) const
{
    return grayscale == other.grayscale && brightness == other.brightness && contrast == other.contrast &&
           saturation == other.saturation && redIntensity == other.redIntensity &&
           greenIntensity == other.greenIntensity && blueIntensity == other.blueIntensity;
}

// This check is what lets a default palette leave an image untouched: with all values 0 the
// arithmetic would still lower every nonzero channel by one.
bool canModifyImage(Palette const& palette)
{
    return palette.grayscale || palette.brightness != 0 || palette.contrast != 0 || palette.saturation != 0 ||
           palette.redIntensity != 0 || palette.greenIntensity != 0 || palette.blueIntensity != 0;
}

Palette makeValid(Palette const& palette)
{
    Palette valid = palette;
    valid.brightness = clampValue(palette.brightness);
    valid.contrast = clampValue(palette.contrast);
    valid.saturation = clampValue(palette.saturation);
    valid.redIntensity = clampValue(palette.redIntensity);
    valid.greenIntensity = clampValue(palette.greenIntensity);
    valid.blueIntensity = clampValue(palette.blueIntensity);
    return valid;
}

void applyPalette(QImage* image, QRect const& area, Palette const& palette)
{
    if (!image || image->isNull() || image->depth() != 32 || !canModifyImage(palette))
        return;
    // Out-of-range values would leave the 24-bit exactness the vector path relies on; nothing valid needs them.
    Adjustment const adjustment(makeValid(palette));
    // QRect's right() and bottom() are inclusive, so adding 1 gives exclusive ends: an area at x =
    // -3, 10 wide, covers columns 0 to 6.
    int const left = std::max(0, area.left());
    int const right = std::min(image->width(), area.right() + 1);
    int const top = std::max(0, area.top());
    int const bottom = std::min(image->height(), area.bottom() + 1);
    if (left >= right || top >= bottom)
        return;
#if defined(__SSE2__)
    VectorAdjustment const vector(adjustment);
#endif
    for (int y = top; y < bottom; ++y) {
        // scanLine() detaches a shared image first, so the change stays within this image.
        auto* row = reinterpret_cast<std::uint32_t*>(image->scanLine(y));
        int x = left;
#if defined(__SSE2__)
        // x carries over into the scalar loop: of 10 pixels, 8 are done here and the last 2 one at
        // a time, so nothing right of the area is touched.
        for (; x + 4 <= right; x += 4)
            vector.apply(row + x);
#endif
        for (; x < right; ++x)
            row[x] = adjustment.apply(row[x]);
    }
}

// The order and the 32-bit width must match operator>>, or stored palettes read back wrongly.
QDataStream& operator<<(QDataStream& stream, Palette const& palette)
{
    stream << palette.grayscale << qint32(palette.brightness) << qint32(palette.contrast) << qint32(palette.saturation)
           << qint32(palette.redIntensity) << qint32(palette.greenIntensity) << qint32(palette.blueIntensity);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, Palette& palette)
{
    bool grayscale = false;
    qint32 values[6] = {};
    stream >> grayscale;
    for (qint32& value : values)
        stream >> value;
    // Reading into locals first means a failed read never leaves a half-filled palette. The status
    // is sticky, so a failure before this call also leaves the palette alone.
    if (stream.status() != QDataStream::Ok)
        return stream;
    palette.grayscale = grayscale;
    palette.brightness = clampValue(values[0]);
    palette.contrast = clampValue(values[1]);
    palette.saturation = clampValue(values[2]);
    palette.redIntensity = clampValue(values[3]);
    palette.greenIntensity = clampValue(values[4]);
    palette.blueIntensity = clampValue(values[5]);
    return stream;
}

} // namespace core::video
