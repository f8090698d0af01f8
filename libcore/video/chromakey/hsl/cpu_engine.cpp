#include "libcore/video/chromakey/hsl/cpu_engine.h"

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace core::video::chromakey::hsl {

namespace {

// Divisions by the channel spread or the lightness divisor, both 1 ... 255, done as multiplications: with
// ceil(2^32 / d) the quotient is exact for every numerator below 2^15, which covers 60 x 255 and 255 x 255 / 2.
struct Reciprocals
{
    std::uint64_t of[256];
    Reciprocals()
    {
        of[0] = 0;
        for (std::uint64_t d = 1; d < 256; ++d)
            of[d] = ((std::uint64_t(1) << 32) + d - 1) / d;
    }
};

Reciprocals const reciprocals;

// n / d truncated towards zero, for |n| < 2^15 and 1 <= d <= 255.
inline int divide(int n, int d)
{
    std::uint64_t const magnitude = std::uint64_t(n < 0 ? -n : n);
    int const quotient = int((magnitude * reciprocals.of[d]) >> 32);
    return n < 0 ? -quotient : quotient;
}

// into[i] = min(into[i], from[i]) for n bytes, sixteen at a time.
void minInto(std::uint8_t* into, std::uint8_t const* from, int n)
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        __m128i const a = _mm_loadu_si128(reinterpret_cast<__m128i const*>(into + i));
        __m128i const b = _mm_loadu_si128(reinterpret_cast<__m128i const*>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(into + i), _mm_min_epu8(a, b));
    }
#endif
    for (; i < n; ++i)
        into[i] = std::min(into[i], from[i]);
}

template <typename Reduce> void writeAlpha(QImage& target, QImage const& mask, Reduce reduce)
{
    int const width = target.width();
    for (int y = 0; y < target.height(); ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(target.scanLine(y));
        std::uint8_t const* alpha = mask.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            int r = qRed(pixels[x]), g = qGreen(pixels[x]), b = qBlue(pixels[x]);
            reduce(r, g, b);
            pixels[x] = qRgba(r, g, b, alpha[x]);
        }
    }
}

} // namespace

struct CPUEngine::Impl
{
    std::shared_ptr<ISettings> settings;
    // The values the tables were built from. The engine compares them with the settings at every frame rather
    // than listening to their signals: the settings change on the user-interface thread while the engine lives on
    // the drawing thread, and reading a few values is cheaper than the tables it spares.
    struct Values
    {
        Filter hue;
        Filter saturation;
        Filter luminance;
        int shrink = 0;
        bool spill = false;

        bool operator==(Values const& other) const
        {
            return hue == other.hue && saturation == other.saturation && luminance == other.luminance &&
                   shrink == other.shrink && spill == other.spill;
        }
    };
    std::optional<Values> built;

    std::uint8_t hue[hueTableSize];
    std::uint8_t saturation[satOrLumTableSize];
    std::uint8_t lightness[satOrLumTableSize];
    int shrink = 0;
    bool active = false;
    int reducingColor = 0;

    QImage mask;
    // The row being eroded, as it was before the pass.
    std::vector<std::uint8_t> line;
    // The mask before the column pass.
    QImage rowPassed;

    // Builds the tables again when a value changed since they were built.
    void follow()
    {
        Values const now{settings->hueFilter(), settings->saturationFilter(), settings->luminanceFilter(),
                         settings->shrinkCountours(), settings->spillReductionEnabled()};
        if (built && *built == now)
            return;
        calculateHueFilter(hue, now.hue);
        calculateSatOrLumFilter(saturation, now.saturation);
        calculateSatOrLumFilter(lightness, now.luminance);
        shrink = now.shrink;
        reducingColor = now.spill ? getReducingColor(now.hue) : 0;
        active = now.hue.width + now.hue.lowerFalloff + now.hue.upperFalloff > 0.0;
        built = now;
    }

    void computeMask(QImage const& source)
    {
        int const width = source.width();
        for (int y = 0; y < source.height(); ++y) {
            auto const* in = reinterpret_cast<QRgb const*>(source.constScanLine(y));
            std::uint8_t* out = mask.scanLine(y);
            for (int x = 0; x < width; ++x) {
                QRgb const pixel = in[x];
                int const r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel), a = qAlpha(pixel);
                int const max = std::max({r, g, b});
                int const min = std::min({r, g, b});
                int const delta = max - min;
                int const sum = max + min;
                int const l = sum / 2;
                int h = 0;
                int s = 0;
                if (delta != 0) {
                    if (r == max) {
                        h = 360 + divide(60 * (g - b), delta);
                        h = h >= 360 ? h - 360 : h;
                    } else if (g == max) {
                        h = 120 + divide(60 * (b - r), delta);
                    } else {
                        h = 240 + divide(60 * (r - g), delta);
                    }
                    if (sum >= 2)
                        s = divide(delta * 255 / 2, sum <= 257 ? l : 255 - l);
                }
                int const kept =
                    std::max({int(hue[h]), int(saturation[std::min(s, satOrLumTableSize - 1)]), int(lightness[l])});
                out[x] = std::uint8_t(std::min(a, kept));
            }
        }
    }

    // A minimum filter, rows first (window x - r + 1 ... x + r), then columns (y - r ... y + r); positions outside
    // the picture are left out of the window.
    void erode()
    {
        int const width = mask.width();
        int const height = mask.height();
        int const rowRadius = std::min(shrink, width / 2);
        if (rowRadius >= 1) {
            line.resize(std::size_t(std::max<qsizetype>(mask.bytesPerLine(), height)));
            for (int y = 0; y < height; ++y) {
                std::uint8_t* row = mask.scanLine(y);
                std::memcpy(line.data(), row, std::size_t(width));
                for (int offset = -rowRadius + 1; offset <= rowRadius; ++offset) {
                    int const from = std::max(0, -offset);
                    int const to = std::min(width, width - offset);
                    if (to > from)
                        minInto(row + from, line.data() + from + offset, to - from);
                }
            }
        }
        int const columnRadius = std::min(shrink, height / 2);
        if (columnRadius >= 1) {
            if (rowPassed.size() != mask.size())
                rowPassed = QImage(mask.size(), QImage::Format_Alpha8);
            for (int y = 0; y < height; ++y)
                std::memcpy(rowPassed.scanLine(y), mask.constScanLine(y), std::size_t(width));
            for (int y = 0; y < height; ++y) {
                std::uint8_t* row = mask.scanLine(y);
                int const first = std::max(0, y - columnRadius);
                int const last = std::min(height - 1, y + columnRadius);
                for (int other = first; other <= last; ++other)
                    minInto(row, rowPassed.constScanLine(other), width);
            }
        }
    }

    // The alpha goes in as it is (the frame stays unpremultiplied); the key colour's channel is held down to the
    // mean of the other two.
    void writeAlphaAndReduceSpill(QImage& target) const
    {
        switch (reducingColor) {
        case 1:
            writeAlpha(target, mask, [](int& r, int& g, int& b) { r = std::min(r, (g + b) >> 1); });
            break;
        case 2:
            writeAlpha(target, mask, [](int& r, int& g, int& b) { g = std::min(g, (r + b) >> 1); });
            break;
        case 3:
            writeAlpha(target, mask, [](int& r, int& g, int& b) { b = std::min(b, (r + g) >> 1); });
            break;
        default:
            writeAlpha(target, mask, [](int&, int&, int&) {});
            break;
        }
    }
};

CPUEngine::CPUEngine(std::shared_ptr<ISettings> settings) : d(std::make_unique<Impl>())
{
    d->settings = std::move(settings);
}

CPUEngine::~CPUEngine() = default;

std::shared_ptr<IAlgorithmSettings> CPUEngine::settings() const
{
    return d->settings;
}

void CPUEngine::apply(core::misc::ThreadContext* threadContext, QImage* target, QImage const& source)
{
    (void)threadContext;
    if (!d->settings || !target || target->isNull())
        return;
    d->follow();
    if (!d->active)
        return;
    if (target->format() != QImage::Format_ARGB32)
        *target = target->convertToFormat(QImage::Format_ARGB32);
    if (d->mask.size() != target->size())
        d->mask = QImage(target->size(), QImage::Format_Alpha8);

    if (source.size() == target->size() && source.format() == QImage::Format_ARGB32)
        d->computeMask(source);
    else if (source.size() == target->size())
        d->computeMask(source.convertToFormat(QImage::Format_ARGB32));
    else
        d->computeMask(*target);
    if (d->shrink >= 1)
        d->erode();
    d->writeAlphaAndReduceSpill(*target);
}

} // namespace core::video::chromakey::hsl
