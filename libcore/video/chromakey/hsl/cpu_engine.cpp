#include "libcore/video/chromakey/hsl/cpu_engine.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <thread>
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

int const maxBandCount = 16;

int defaultBandCount()
{
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

std::atomic<int> maxBands{defaultBandCount()};

// How many bands a frame's passes are split into: up to four threads, fewer on a smaller machine.
int bandCount()
{
    return maxBands.load(std::memory_order_relaxed);
}

// Runs pass(first, end, band) over the rows 0 ... rows - 1 split into bands of whole rows, the first band on the
// calling thread and the others on threads of their own, and returns when all are done. Bands below 64 rows are
// not worth a thread.
template <typename Pass> void inBands(int rows, Pass const& pass)
{
    int const bands = std::max(1, std::min(bandCount(), rows / 64));
    if (bands == 1) {
        pass(0, rows, 0);
        return;
    }
    std::vector<std::thread> helpers;
    helpers.reserve(std::size_t(bands - 1));
    for (int band = 1; band < bands; ++band)
        helpers.emplace_back(
            [&pass, rows, bands, band] { pass(rows * band / bands, rows * (band + 1) / bands, band); });
    pass(0, rows / bands, 0);
    for (std::thread& helper : helpers)
        helper.join();
}

// Rows of a picture by pointer, so that the bands of one pass can write their rows at the same time: QImage's own
// row access may copy a shared picture, which must happen once, before the bands start.
struct Rows
{
    explicit Rows(QImage& image) : first(image.bits()), stride(std::size_t(image.bytesPerLine())) {}
    std::uint8_t* operator[](int y) const { return first + std::size_t(y) * stride; }
    std::uint8_t* first;
    std::size_t stride;
};

template <typename Reduce>
void writeAlphaRows(Rows const& pixelRows, Rows const& maskRows, int width, int first, int end, Reduce reduce)
{
    for (int y = first; y < end; ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(pixelRows[y]);
        std::uint8_t const* alpha = maskRows[y];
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
    // The row being eroded, as it was before the pass: one per band.
    std::vector<std::vector<std::uint8_t>> lines;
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

    void computeMaskRows(QImage const& source, Rows const& maskRows, int width, int first, int end) const
    {
        for (int y = first; y < end; ++y) {
            auto const* in = reinterpret_cast<QRgb const*>(source.constScanLine(y));
            std::uint8_t* out = maskRows[y];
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

    // The mask is eroded by a minimum filter, rows first (window x - r + 1 ... x + r), then columns (y - r ... y + r);
    // positions outside the picture are left out of the window. The row pass works on one row at a time.
    static void erodeRows(Rows const& maskRows, int width, int radius, std::uint8_t* line, int first, int end)
    {
        for (int y = first; y < end; ++y) {
            std::uint8_t* row = maskRows[y];
            std::memcpy(line, row, std::size_t(width));
            for (int offset = -radius + 1; offset <= radius; ++offset) {
                int const from = std::max(0, -offset);
                int const to = std::min(width, width - offset);
                if (to > from)
                    minInto(row + from, line + from + offset, to - from);
            }
        }
    }

    // The column pass reads the rows as the row pass left them (passedRows), so it needs all of them done.
    static void erodeColumns(Rows const& maskRows, Rows const& passedRows, int width, int height, int radius, int first,
                             int end)
    {
        for (int y = first; y < end; ++y) {
            std::uint8_t* row = maskRows[y];
            int const top = std::max(0, y - radius);
            int const bottom = std::min(height - 1, y + radius);
            for (int other = top; other <= bottom; ++other)
                minInto(row, passedRows[other], width);
        }
    }

    // The alpha goes in as it is (the frame stays unpremultiplied); the key colour's channel is held down to the
    // mean of the other two.
    void writeAlphaAndReduceSpill(Rows const& pixelRows, Rows const& maskRows, int width, int first, int end) const
    {
        switch (reducingColor) {
        case 1:
            writeAlphaRows(pixelRows, maskRows, width, first, end,
                           [](int& r, int& g, int& b) { r = std::min(r, (g + b) >> 1); });
            break;
        case 2:
            writeAlphaRows(pixelRows, maskRows, width, first, end,
                           [](int& r, int& g, int& b) { g = std::min(g, (r + b) >> 1); });
            break;
        case 3:
            writeAlphaRows(pixelRows, maskRows, width, first, end,
                           [](int& r, int& g, int& b) { b = std::min(b, (r + g) >> 1); });
            break;
        default:
            writeAlphaRows(pixelRows, maskRows, width, first, end, [](int&, int&, int&) {});
            break;
        }
    }

    // Keys the target from the source (both 32-bit ARGB of one size) in at most two passes over bands of rows:
    // the mask, its row erosion and the alpha of each row go together; only a column erosion, which needs every
    // row's row pass first, takes a second pass, which then writes the alpha.
    void key(QImage& target, QImage const& source)
    {
        int const width = target.width();
        int const height = target.height();
        int const rowRadius = std::min(shrink, width / 2);
        int const columnRadius = std::min(shrink, height / 2);
        Rows const pixelRows(target);
        Rows const maskRows(mask);
        if (rowRadius >= 1) {
            // One copy of the row being eroded per band, for as many bands as there may be.
            lines.resize(std::size_t(maxBandCount));
            for (auto& line : lines)
                line.resize(std::size_t(width));
        }
        if (columnRadius >= 1 && rowPassed.size() != mask.size())
            rowPassed = QImage(mask.size(), QImage::Format_Alpha8);
        std::optional<Rows> const passedRows = columnRadius >= 1 ? std::optional<Rows>(Rows(rowPassed)) : std::nullopt;

        inBands(height, [&](int first, int end, int band) {
            computeMaskRows(source, maskRows, width, first, end);
            if (rowRadius >= 1)
                erodeRows(maskRows, width, rowRadius, lines[std::size_t(band)].data(), first, end);
            if (!passedRows) {
                writeAlphaAndReduceSpill(pixelRows, maskRows, width, first, end);
                return;
            }
            for (int y = first; y < end; ++y)
                std::memcpy((*passedRows)[y], maskRows[y], std::size_t(width));
        });
        if (!passedRows)
            return;
        inBands(height, [&](int first, int end, int) {
            erodeColumns(maskRows, *passedRows, width, height, columnRadius, first, end);
            writeAlphaAndReduceSpill(pixelRows, maskRows, width, first, end);
        });
    }
};

CPUEngine::CPUEngine(std::shared_ptr<ISettings> settings) : d(std::make_unique<Impl>())
{
    d->settings = std::move(settings);
}

CPUEngine::~CPUEngine() = default;

void CPUEngine::setMaxThreads(int threads)
{
    maxBands = threads < 1 ? defaultBandCount() : std::min(threads, maxBandCount);
}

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

    if (source.size() == target->size() && source.format() == QImage::Format_ARGB32) {
        d->key(*target, source);
    } else if (source.size() == target->size()) {
        d->key(*target, source.convertToFormat(QImage::Format_ARGB32));
    } else {
        // The target keys itself: the mask of each row is read before that row's alpha is written.
        QImage const itself = *target;
        d->key(*target, itself);
    }
}

} // namespace core::video::chromakey::hsl
