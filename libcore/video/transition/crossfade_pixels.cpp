#include "libcore/video/transition/crossfade_pixels.h"

#include "libcore/video/helpers/band_pool.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VZ_CROSSFADE_AVX2 1
#endif

namespace core::video::transition {

namespace {

// Below a full HD frame waking the band threads costs more than it saves (the painter's bar).
constexpr qint64 kBandedPixels = qint64(1920) * 1080;
constexpr int kBandsPerThread = 4;

// QPainter's multiplication of a premultiplied pixel by an alpha of 0 to 255, channel by channel, with its rounding.
inline std::uint32_t byteMul(std::uint32_t pixel, std::uint32_t alpha)
{
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        std::uint32_t const t = ((pixel >> shift) & 0xffu) * alpha;
        result |= (((t + (t >> 8) + 0x80u) >> 8) & 0xffu) << shift;
    }
    return result;
}

// Source-over of s onto d as the painter blends one pixel: s + d x (1 - alpha of s), the sum taken byte by byte.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d)
{
    std::uint32_t const under = byteMul(d, 255u - (s >> 24));
    std::uint32_t sum = 0;
    for (int shift = 0; shift < 32; shift += 8)
        sum |= ((((s >> shift) & 0xffu) + ((under >> shift) & 0xffu)) & 0xffu) << shift;
    return sum;
}

struct Weights
{
    std::uint32_t background;
    // The incoming picture's constant alpha, 0 to 255 as the painter scales it.
    std::uint32_t alpha;
};

void blendRowPlain(std::uint32_t* out, std::uint32_t const* outgoing, std::uint32_t const* incoming, int from, int to,
                   Weights const& w)
{
    for (int x = from; x < to; ++x)
        out[x] = over(byteMul(incoming[x], w.alpha), over(outgoing[x], w.background));
}

#ifdef VZ_CROSSFADE_AVX2

// Eight channels of 16 bits times the matching factors, rounded as byteMul does.
__attribute__((target("avx2"))) inline __m256i mul16(__m256i x, __m256i a)
{
    __m256i t = _mm256_mullo_epi16(x, a);
    t = _mm256_add_epi16(t, _mm256_srli_epi16(t, 8));
    t = _mm256_add_epi16(t, _mm256_set1_epi16(0x80));
    return _mm256_srli_epi16(t, 8);
}

// Each pixel's alpha (the top channel of its four 16-bit ones) in all four.
__attribute__((target("avx2"))) inline __m256i alphas16(__m256i x)
{
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// Source-over of eight pixels s onto d, both as two halves of 16-bit channels.
__attribute__((target("avx2"))) inline __m256i over8(__m256i sLow, __m256i sHigh, __m256i dLow, __m256i dHigh)
{
    __m256i const full = _mm256_set1_epi16(255);
    __m256i const underLow = mul16(dLow, _mm256_sub_epi16(full, alphas16(sLow)));
    __m256i const underHigh = mul16(dHigh, _mm256_sub_epi16(full, alphas16(sHigh)));
    // The sum byte by byte, as the painter takes it.
    return _mm256_add_epi8(_mm256_packus_epi16(sLow, sHigh), _mm256_packus_epi16(underLow, underHigh));
}

// Eight channels of 16 bits times one factor of 257 x alpha, rounded: (x * m + 0x8000) >> 16 is byteMul's
// (t + (t >> 8) + 0x80) >> 8 for t = x * alpha, taken from the high and low halves of the one product.
__attribute__((target("avx2"))) inline __m256i mulScaled16(__m256i x, __m256i m)
{
    return _mm256_add_epi16(_mm256_mulhi_epu16(x, m), _mm256_srli_epi16(_mm256_mullo_epi16(x, m), 15));
}

__attribute__((target("avx2"))) void blendRowAvx2(std::uint32_t* out, std::uint32_t const* outgoing,
                                                  std::uint32_t const* incoming, int width, Weights const& w)
{
    __m256i const zero = _mm256_setzero_si256();
    __m256i const background = _mm256_set1_epi32(int(w.background));
    __m256i const backgroundLow = _mm256_unpacklo_epi8(background, zero);
    __m256i const alpha = _mm256_set1_epi16(short(w.alpha));
    __m256i const opaque = _mm256_set1_epi32(int(0xff000000u));
    // Where both pictures are opaque the incoming one scaled keeps an alpha of exactly w.alpha, so the outgoing one
    // is scaled by the constant 255 - w.alpha, and no channel of the sum passes 255.
    __m256i const incomingFactor = _mm256_set1_epi16(short(257 * w.alpha));
    __m256i const outgoingFactor = _mm256_set1_epi16(short(257 * (255 - w.alpha)));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        __m256i const o = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(outgoing + x));
        __m256i const i = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(incoming + x));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(_mm256_and_si256(o, i), opaque), opaque)) == -1) {
            __m256i const low = _mm256_add_epi16(mulScaled16(_mm256_unpacklo_epi8(i, zero), incomingFactor),
                                                 mulScaled16(_mm256_unpacklo_epi8(o, zero), outgoingFactor));
            __m256i const high = _mm256_add_epi16(mulScaled16(_mm256_unpackhi_epi8(i, zero), incomingFactor),
                                                  mulScaled16(_mm256_unpackhi_epi8(o, zero), outgoingFactor));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_packus_epi16(low, high));
            continue;
        }
        __m256i under;
        // An opaque outgoing picture hides the background.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(o, opaque), opaque)) == -1)
            under = o;
        else
            under = over8(_mm256_unpacklo_epi8(o, zero), _mm256_unpackhi_epi8(o, zero), backgroundLow, backgroundLow);
        __m256i const sLow = mul16(_mm256_unpacklo_epi8(i, zero), alpha);
        __m256i const sHigh = mul16(_mm256_unpackhi_epi8(i, zero), alpha);
        __m256i const result = over8(sLow, sHigh, _mm256_unpacklo_epi8(under, zero), _mm256_unpackhi_epi8(under, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), result);
    }
    blendRowPlain(out, outgoing, incoming, x, width, w);
}

bool hasAvx2()
{
    static bool const supported = __builtin_cpu_supports("avx2");
    return supported;
}

// mulScaled16 on 32 channels.
__attribute__((target("avx512bw"))) inline __m512i mulScaled32(__m512i x, __m512i m)
{
    return _mm512_add_epi16(_mm512_mulhi_epu16(x, m), _mm512_srli_epi16(_mm512_mullo_epi16(x, m), 15));
}

// The AVX2 row's arithmetic sixteen pixels at a time where both pictures are opaque, the common case; any other
// sixteen go through the AVX2 row. The unpacks and the pack work lane by lane in both widths alike.
__attribute__((target("avx512bw,avx2"))) void blendRowAvx512(std::uint32_t* out, std::uint32_t const* outgoing,
                                                             std::uint32_t const* incoming, int width, Weights const& w)
{
    __m512i const zero = _mm512_setzero_si512();
    __m512i const opaque = _mm512_set1_epi32(int(0xff000000u));
    __m512i const incomingFactor = _mm512_set1_epi16(short(257 * w.alpha));
    __m512i const outgoingFactor = _mm512_set1_epi16(short(257 * (255 - w.alpha)));
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        __m512i const o = _mm512_loadu_si512(outgoing + x);
        __m512i const i = _mm512_loadu_si512(incoming + x);
        if (_mm512_cmpeq_epi32_mask(_mm512_and_si512(_mm512_and_si512(o, i), opaque), opaque) != 0xffff) {
            blendRowAvx2(out + x, outgoing + x, incoming + x, 16, w);
            continue;
        }
        __m512i const low = _mm512_add_epi16(mulScaled32(_mm512_unpacklo_epi8(i, zero), incomingFactor),
                                             mulScaled32(_mm512_unpacklo_epi8(o, zero), outgoingFactor));
        __m512i const high = _mm512_add_epi16(mulScaled32(_mm512_unpackhi_epi8(i, zero), incomingFactor),
                                              mulScaled32(_mm512_unpackhi_epi8(o, zero), outgoingFactor));
        _mm512_storeu_si512(out + x, _mm512_packus_epi16(low, high));
    }
    blendRowAvx2(out + x, outgoing + x, incoming + x, width - x, w);
}

bool hasAvx512()
{
    static bool const supported = __builtin_cpu_supports("avx512bw");
    return supported;
}

#endif

void blendRow(std::uint32_t* out, std::uint32_t const* outgoing, std::uint32_t const* incoming, int width,
              Weights const& w)
{
#ifdef VZ_CROSSFADE_AVX2
    if (hasAvx512()) {
        blendRowAvx512(out, outgoing, incoming, width, w);
        return;
    }
    if (hasAvx2()) {
        blendRowAvx2(out, outgoing, incoming, width, w);
        return;
    }
#endif
    blendRowPlain(out, outgoing, incoming, 0, width, w);
}

// The background as the painter's fill stores it in the target's format.
std::uint32_t filledPixel(QColor const& color, QImage::Format format)
{
    QImage pixel(1, 1, format);
    QPainter painter(&pixel);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(0, 0, 1, 1), color);
    painter.end();
    return *reinterpret_cast<std::uint32_t const*>(pixel.constBits());
}

} // namespace

bool crossfadeInOnePass(QImage& target, QColor const& background, QImage const& outgoing, QImage const& incoming,
                        double incomingOpacity, helpers::BandPool* pool)
{
    QImage::Format const format = QImage::Format_ARGB32_Premultiplied;
    if (target.isNull() || target.format() != format || outgoing.format() != format || incoming.format() != format ||
        outgoing.size() != target.size() || incoming.size() != target.size())
        return false;
    // The painter's opacity, clamped and cut down to 256ths as its raster engine keeps it; its blend then scales
    // that to 255ths.
    int const opacity256 = int(qBound(0.0, incomingOpacity, 1.0) * 256);
    Weights const weights{filledPixel(background, format),
                          opacity256 >= 256 ? 255u : std::uint32_t(opacity256 * 255) >> 8};

    uchar* const bits = target.bits();
    qsizetype const stride = target.bytesPerLine();
    int const width = target.width();
    int const rows = target.height();
    auto const doRows = [&](int from, int to) {
        for (int y = from; y < to; ++y)
            blendRow(reinterpret_cast<std::uint32_t*>(bits + y * stride),
                     reinterpret_cast<std::uint32_t const*>(outgoing.constScanLine(y)),
                     reinterpret_cast<std::uint32_t const*>(incoming.constScanLine(y)), width, weights);
    };
    bool const banded = pool && pool->threads() > 1 && qint64(width) * rows >= kBandedPixels;
    if (!banded) {
        doRows(0, rows);
        return true;
    }
    int const count = pool->threads() * kBandsPerThread;
    pool->run(count,
              [&](int band) { doRows(int(qint64(rows) * band / count), int(qint64(rows) * (band + 1) / count)); });
    return true;
}

} // namespace core::video::transition
