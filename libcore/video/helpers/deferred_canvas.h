#pragma once

#include <QColor>

#include <functional>
#include <memory>
#include <vector>

class QImage;
class QPainter;
class QRectF;

namespace core::media {
class ImageSample;
}

namespace core::video::helpers {

class BandPool;

// A canvas whose clear and draws are put off and then made all together, band by band: each band of rows gets the
// clear and every draw in turn while its rows are at hand, and the pool's threads take the bands with one wake-up
// for the whole canvas rather than one per draw. The clear goes altogether when the first draw replaces every pixel
// of the canvas with opaque ones. The pixels are those of the clear and the draws made one after the other.
//
// A canvas that may share pixels shows, when its only draw lays a picture of 32-bit RGB with fixed pixels (see
// media::ImageSample::setFixedPixels) on it pixel for pixel, that picture itself rather than a copy. A translucent
// picture (premultiplied ARGB) laid on the whole canvas pixel for pixel as the first draw is laid on together with
// the clear, in one pass over each band's rows, rather than through a painter after the clear: the very pixels
// the painter gives. When it is a still picture (fixed pixels) and the only draw, over an opaque clear, those
// pixels are the same every frame: they are made once, kept with the picture (see
// media::ImageSample::derivedPicture), and a canvas that may share pixels shows them like an opaque picture's.
//
// Only helpers::Painter puts draws off (on canvases large enough for bands); whoever reads or paints the canvas
// by other means calls flush() first. Made, used and ended on one thread (the video thread).
class DeferredCanvas
{
public:
    // The canvas must outlive this; the clear fills it with the colour as QImage::fill does. A canvas showing another
    // sample's pixels gets its own back first. mayShare says whether it may show those of a picture drawn on it.
    DeferredCanvas(media::ImageSample* canvas, QColor const& clearColour, BandPool* pool, bool mayShare = false);
    // Flushes.
    ~DeferredCanvas();

    DeferredCanvas(DeferredCanvas const&) = delete;
    DeferredCanvas& operator=(DeferredCanvas const&) = delete;

    // Makes now what is put off: the clear, unless a draw made it needless, and the draws in their order.
    void flush();
    // Whether nothing is put off any more: the clear is made or found needless, and every draw made.
    bool isSettled() const;
    // Whether the first draw replaced every pixel, so that the canvas was never cleared.
    bool skippedTheClear() const { return m_clear == Clear::Skipped; }
    // Whether the canvas shows the pixels of the picture drawn on it.
    bool sharesPixels() const { return m_shared; }

    // For helpers::Painter. Whether a draw with that painter can be put off: it paints on this canvas without a
    // clip or a transform, and the canvas is large enough to be painted in bands (on one thread, the draws are made
    // one after the other at the flush).
    bool canDefer(QPainter const& painter) const;
    // Puts off a draw over area (device pixels, clipped to what it paints; opaque when the draw leaves no translucent
    // pixel): draw paints with the band's painter, which has the painter's present hints, composition mode and
    // opacity and a clip to its band. draw is called on the pool's threads, for several bands at once. whole is the
    // picture when the draw lays it on the whole canvas pixel for pixel (and nothing else).
    void defer(QPainter const& painter, QRectF const& area, bool opaque, std::function<void(QPainter*)> draw,
               std::shared_ptr<media::ImageSample const> whole = nullptr);
    // Before a draw made at once on the canvas: the clear left out when only it is put off and the draw covers the
    // canvas with opaque pixels, and everything put off made first otherwise.
    void beforeDraw(QPainter const& painter, QRectF const& area, bool opaque);

private:
    struct Draw
    {
        int hints;
        int compositionMode;
        qreal opacity;
        std::function<void(QPainter*)> paint;
        std::shared_ptr<media::ImageSample const> whole;
    };

    // Whether the first draw makes the clear needless; settles the clear either way.
    void settleClearBefore(QPainter const& painter, QRectF const& area, bool opaque);

    media::ImageSample* m_sample;
    QImage* m_canvas;
    QColor m_clearColour;
    BandPool* m_pool;
    bool m_mayShare;
    bool m_shared = false;
    // Undecided until the first draw; then due (until made) or skipped.
    enum class Clear
    {
        Undecided,
        Due,
        Skipped,
        Made,
    };
    Clear m_clear = Clear::Undecided;
    std::vector<Draw> m_draws;
};

// Whether the painter draws what it is given as it is: full opacity, source-over, no clip and no transform.
bool paintsPlainly(QPainter const& painter);
// Whether a draw of the painter in its present state over area (its own coordinates) paints every pixel of its
// device, and only with what it draws (see paintsPlainly).
bool coversDevice(QPainter const& painter, QRectF const& area);

} // namespace core::video::helpers
