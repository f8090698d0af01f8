#include "libcore/video/helpers/deferred_canvas.h"

#include "libcore/media/image_sample.h"
#include "libcore/video/helpers/band_pool.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define VZ_CLEAR_AND_LAY_X86
#endif

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace core::video::helpers {

namespace {

// The colour channels of a premultiplied pixel times alpha / 255, rounded as the raster engine's source-over
// rounds them (two channels at a time, each with the same arithmetic).
inline std::uint32_t timesAlpha(std::uint32_t x, std::uint32_t alpha)
{
    std::uint32_t t = (x & 0xff00ffu) * alpha;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    std::uint32_t u = ((x >> 8) & 0xff00ffu) * alpha;
    u = (u + ((u >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return u | t;
}

// Rows of the canvas filled with the clear pixel and the picture drawn over them source-over, in one pass: each
// pixel is the picture's plus the clear one times what the picture's alpha leaves (the clear itself where the
// picture is transparent, the picture's own pixel where it is opaque). Both premultiplied ARGB. The clear times
// each of the 256 alphas is worked out once, for a table lookup per pixel where four at a time cannot be had.
class ClearAndLay
{
public:
    explicit ClearAndLay(std::uint32_t clear) : m_clear(clear)
    {
        for (std::uint32_t alpha = 0; alpha < 256; ++alpha)
            m_under[alpha] = timesAlpha(clear, 255u - alpha);
    }

    void rows(std::uint8_t* canvas, qsizetype stride, QImage const& picture, int width, int from, int to) const
    {
        for (int y = from; y < to; ++y) {
            auto const* const source = reinterpret_cast<std::uint32_t const*>(picture.constScanLine(y));
            auto* const line = reinterpret_cast<std::uint32_t*>(canvas + y * stride);
            int x = 0;
#ifdef VZ_CLEAR_AND_LAY_X86
            x = hasAvx2() ? eightAtATime(source, line, width) : fourAtATime(source, line, width);
#endif
            for (; x < width; ++x) {
                std::uint32_t const s = source[x];
                line[x] = s + m_under[s >> 24];
            }
        }
    }

private:
#ifdef VZ_CLEAR_AND_LAY_X86
    // The same arithmetic on eight pixels at once, each colour channel in a 16-bit lane; returns the pixels done.
    // (The legacy SSE form would run several times slower after AVX code of other libraries has left the upper
    // halves of the vector registers dirty.)
    __attribute__((target("avx2"))) int eightAtATime(std::uint32_t const* source, std::uint32_t* line, int width) const
    {
        __m256i const all = _mm256_set1_epi32(255);
        __m256i const half = _mm256_set1_epi16(0x80);
        __m256i const highBytes = _mm256_set1_epi32(int(0xff00ff00u));
        __m256i const redBlue = _mm256_set1_epi32(int(m_clear & 0xff00ffu));
        __m256i const alphaGreen = _mm256_set1_epi32(int((m_clear >> 8) & 0xff00ffu));
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            __m256i const s = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(source + x));
            __m256i left = _mm256_sub_epi32(all, _mm256_srli_epi32(s, 24));
            left = _mm256_or_si256(left, _mm256_slli_epi32(left, 16));
            __m256i low = _mm256_mullo_epi16(redBlue, left);
            low = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(low, _mm256_srli_epi16(low, 8)), half), 8);
            __m256i high = _mm256_mullo_epi16(alphaGreen, left);
            high =
                _mm256_and_si256(_mm256_add_epi16(_mm256_add_epi16(high, _mm256_srli_epi16(high, 8)), half), highBytes);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + x), _mm256_add_epi32(s, _mm256_or_si256(low, high)));
        }
        return x;
    }

    // Four pixels at once, for processors without AVX2.
    int fourAtATime(std::uint32_t const* source, std::uint32_t* line, int width) const
    {
        __m128i const all = _mm_set1_epi32(255);
        __m128i const half = _mm_set1_epi16(0x80);
        __m128i const highBytes = _mm_set1_epi32(int(0xff00ff00u));
        __m128i const redBlue = _mm_set1_epi32(int(m_clear & 0xff00ffu));
        __m128i const alphaGreen = _mm_set1_epi32(int((m_clear >> 8) & 0xff00ffu));
        int x = 0;
        for (; x + 4 <= width; x += 4) {
            __m128i const s = _mm_loadu_si128(reinterpret_cast<__m128i const*>(source + x));
            __m128i left = _mm_sub_epi32(all, _mm_srli_epi32(s, 24));
            left = _mm_or_si128(left, _mm_slli_epi32(left, 16));
            __m128i low = _mm_mullo_epi16(redBlue, left);
            low = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(low, _mm_srli_epi16(low, 8)), half), 8);
            __m128i high = _mm_mullo_epi16(alphaGreen, left);
            high = _mm_and_si128(_mm_add_epi16(_mm_add_epi16(high, _mm_srli_epi16(high, 8)), half), highBytes);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x), _mm_add_epi32(s, _mm_or_si128(low, high)));
        }
        return x;
    }

    static bool hasAvx2()
    {
        static bool const supported = __builtin_cpu_supports("avx2");
        return supported;
    }
#endif

    std::uint32_t m_clear = 0;
    std::uint32_t m_under[256];
};

// The pixel QImage::fill makes of the colour in that format.
std::uint32_t filledPixel(QColor const& colour, QImage::Format format)
{
    QImage one(1, 1, format);
    one.fill(colour);
    return *reinterpret_cast<std::uint32_t const*>(one.constBits());
}

// The still translucent picture laid over the opaque clear pixel, made once and kept with the picture: the same
// pixels every frame, all opaque, in 32-bit RGB with fixed pixels so that a canvas can show them. Null when the
// picture is not one to keep that for, or there is no memory for it.
std::shared_ptr<media::ImageSample const> laidOverOpaque(media::ImageSample const& picture, std::uint32_t clear)
{
    QImage const& source = picture.image();
    if (!picture.hasFixedPixels() || source.format() != QImage::Format_ARGB32_Premultiplied || (clear >> 24) != 0xffu)
        return nullptr;
    // The key also tells a clear pixel of 0 from no picture kept.
    std::uint64_t const key = (std::uint64_t(1) << 32) | clear;
    if (auto kept = picture.derivedPicture(key))
        return kept;
    QImage laid(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (laid.isNull())
        return nullptr;
    ClearAndLay(clear).rows(laid.bits(), laid.bytesPerLine(), source, laid.width(), 0, laid.height());
    // Over an opaque clear every alpha comes out 255, so the bytes are those of 32-bit RGB.
    laid.reinterpretAsFormat(QImage::Format_RGB32);
    auto made = std::make_shared<media::ImageSample>(laid);
    made->setFixedPixels();
    picture.keepDerivedPicture(key, made);
    return made;
}

} // namespace

DeferredCanvas::DeferredCanvas(media::ImageSample* canvas, QColor const& clearColour, BandPool* pool, bool mayShare)
    : m_sample(canvas), m_canvas(canvas ? &canvas->image() : nullptr), m_clearColour(clearColour), m_pool(pool),
      m_mayShare(mayShare)
{
    // Painted on, a canvas showing a picture's pixels would first copy them.
    if (m_sample)
        m_sample->stopShowing();
}

DeferredCanvas::~DeferredCanvas()
{
    flush();
}

bool DeferredCanvas::isSettled() const
{
    return (m_clear == Clear::Skipped || m_clear == Clear::Made) && m_draws.empty();
}

bool DeferredCanvas::canDefer(QPainter const& painter) const
{
    return m_canvas && painter.isActive() && painter.device() == m_canvas && !painter.hasClipping() &&
           painter.combinedTransform().isIdentity() && isBandedSize(*m_canvas);
}

void DeferredCanvas::settleClearBefore(QPainter const& painter, QRectF const& area, bool opaque)
{
    if (m_clear != Clear::Undecided)
        return;
    m_clear = opaque && coversDevice(painter, area) ? Clear::Skipped : Clear::Due;
}

void DeferredCanvas::defer(QPainter const& painter, QRectF const& area, bool opaque,
                           std::function<void(QPainter*)> draw, std::shared_ptr<media::ImageSample const> whole)
{
    settleClearBefore(painter, area, opaque);
    m_draws.push_back(Draw{int(painter.renderHints()), int(painter.compositionMode()), painter.opacity(),
                           std::move(draw), std::move(whole)});
}

void DeferredCanvas::beforeDraw(QPainter const& painter, QRectF const& area, bool opaque)
{
    if (m_clear == Clear::Undecided && m_draws.empty()) {
        settleClearBefore(painter, area, opaque);
        if (m_clear == Clear::Skipped)
            return;
    }
    flush();
}

void DeferredCanvas::flush()
{
    // Undecided, the clear was never found needless.
    bool const clear = m_clear == Clear::Due || m_clear == Clear::Undecided;
    if (clear)
        m_clear = Clear::Made;
    std::vector<Draw> const draws = std::move(m_draws);
    m_draws.clear();
    if ((!clear && draws.empty()) || !m_canvas || m_canvas->isNull())
        return;
    // The one draw lays a fixed picture on every pixel (the clear it made needless): the canvas shows the very
    // bytes the draw would copy. A still translucent picture laid so over an opaque clear: the canvas shows that
    // picture laid over the clear once and for all, rather than laying it again every frame. Neither under a
    // painter still open on the canvas, which would go on painting into the pixels put aside.
    bool const plainWhole = !draws.empty() && draws.front().whole && draws.front().opacity >= 1.0 &&
                            draws.front().compositionMode == int(QPainter::CompositionMode_SourceOver);
    bool const soleWhole = m_mayShare && !m_canvas->paintingActive() && draws.size() == 1 && plainWhole;
    std::shared_ptr<media::ImageSample const> shown;
    if (soleWhole && !clear && draws.front().whole->hasFixedPixels() &&
        draws.front().whole->image().format() == QImage::Format_RGB32)
        shown = draws.front().whole;
    else if (soleWhole && clear && m_canvas->format() == QImage::Format_ARGB32_Premultiplied &&
             draws.front().whole->image().size() == m_canvas->size())
        shown = laidOverOpaque(*draws.front().whole, filledPixel(m_clearColour, QImage::Format_ARGB32_Premultiplied));
    if (shown) {
        m_sample->showPixelsOf(shown);
        m_shared = m_sample->isShowingAnother();
        if (m_shared)
            return;
    }
    int const rows = m_canvas->height();
    int const count = paintsInBands(*m_canvas, m_pool) ? std::max(1, bandCountFor(rows, *m_pool)) : 1;
    // bits() detaches once here, so that the views below paint into this canvas's own pixels (a painter of the
    // caller's may still be open on the canvas itself).
    uchar* const bits = m_canvas->bits();
    qsizetype const stride = m_canvas->bytesPerLine();
    int const width = m_canvas->width();
    QImage::Format const format = m_canvas->format();
    // The first draw lays a translucent picture on every pixel: it goes on with the clear in one pass, and the
    // painters take the draws after it.
    QImage const* const laid = clear && plainWhole && format == QImage::Format_ARGB32_Premultiplied &&
                                       draws.front().whole->image().format() == QImage::Format_ARGB32_Premultiplied &&
                                       draws.front().whole->image().size() == m_canvas->size()
                                   ? &draws.front().whole->image()
                                   : nullptr;
    std::unique_ptr<ClearAndLay const> const clearAndLay =
        laid ? std::make_unique<ClearAndLay>(filledPixel(m_clearColour, format)) : nullptr;
    std::size_t const firstPainted = laid ? 1 : 0;
    struct Band
    {
        QImage image;
        QPainter painter;
    };
    // One painter per thread, over all the canvas's pixels, begun by its thread at its first band.
    std::vector<std::unique_ptr<Band>> bands;
    for (int i = 0; i < (count > 1 ? m_pool->threads() : 1); ++i) {
        auto band = std::make_unique<Band>();
        band->image = QImage(bits, width, rows, int(stride), format);
        bands.push_back(std::move(band));
    }
    auto const paintBand = [&](int i, int thread) {
        int const from = int(qint64(rows) * i / count);
        int const to = int(qint64(rows) * (i + 1) / count);
        if (to <= from)
            return;
        if (laid) {
            clearAndLay->rows(bits, stride, *laid, width, from, to);
        } else if (clear) {
            // A view of the rows in the canvas's own format fills them with the very pixel fill() makes.
            QImage rowsView(bits + from * stride, width, to - from, int(stride), format);
            rowsView.fill(m_clearColour);
        }
        if (draws.size() <= firstPainted)
            return;
        Band& band = *bands[std::size_t(thread)];
        if (!band.painter.isActive())
            band.painter.begin(&band.image);
        QPainter* const painter = &band.painter;
        for (std::size_t d = firstPainted; d < draws.size(); ++d) {
            Draw const& draw = draws[d];
            painter->save();
            painter->setRenderHints(QPainter::RenderHints(draw.hints), true);
            painter->setCompositionMode(QPainter::CompositionMode(draw.compositionMode));
            painter->setOpacity(draw.opacity);
            if (count > 1)
                painter->setClipRect(QRect(0, from, width, to - from));
            draw.paint(painter);
            painter->restore();
        }
    };
    if (count > 1)
        m_pool->run(count, paintBand);
    else
        paintBand(0, 0);
}

bool paintsPlainly(QPainter const& painter)
{
    return painter.isActive() && painter.opacity() >= 1.0 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver && !painter.hasClipping() &&
           painter.combinedTransform().isIdentity();
}

bool coversDevice(QPainter const& painter, QRectF const& area)
{
    QPaintDevice const* const device = painter.device();
    if (!device || !paintsPlainly(painter))
        return false;
    // Without antialiasing the raster engine paints the pixels whose centres lie in the area, so an area that
    // reaches each edge of the device leaves none out.
    return area.left() <= 0 && area.top() <= 0 && area.right() >= device->width() && area.bottom() >= device->height();
}

} // namespace core::video::helpers
