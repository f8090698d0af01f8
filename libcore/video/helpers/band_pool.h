#pragma once

#include <functional>
#include <memory>

class QImage;
class QPainter;
class QRectF;

namespace core::video::helpers {

// A few threads that paint the bands of one large frame together with the thread that asks. One job at a time:
// a caller that finds the pool busy (another thread's frame) paints all its bands itself rather than wait.
class BandPool
{
public:
    // workers threads of the pool's own; 0 paints everything on the calling thread. Negative counts as 0.
    explicit BandPool(int workers);
    ~BandPool();

    BandPool(BandPool const&) = delete;
    BandPool& operator=(BandPool const&) = delete;

    // The software back-end's pool: one worker fewer than the cores this process may run on, at most three.
    static BandPool& shared();

    int workers() const;
    // The calling thread and the workers together.
    int threads() const { return workers() + 1; }

    // Calls band(i) once for each i in [0, count) and returns when all calls have returned; the calling thread
    // takes a share. band must not throw.
    void run(int count, std::function<void(int)> const& band);
    // The same, also naming the thread of each call: 0 for the calling thread, 1 to workers() for the pool's;
    // calls with one thread number never overlap.
    void run(int count, std::function<void(int band, int thread)> const& band);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Whether an image is large enough for its draws to be shared out in bands (32 bits a pixel, full HD and up);
// whether draws on it are, on that pool (one with workers); and into how many bands a frame of that many rows goes.
bool isBandedSize(QImage const& image);
bool paintsInBands(QImage const& image, BandPool const* pool);
int bandCountFor(int rows, BandPool const& pool);

// Draws on a painter's frame in horizontal bands, one painter per thread over the frame's pixels. Only frames
// of 1080p and up are banded, and only painters without a clip; the picture is the one the painter alone paints.
class BandedFrame
{
public:
    // Nothing is banded for a null pool or painter, or a painter that is not painting on a QImage.
    BandedFrame(QPainter* painter, BandPool* pool);
    ~BandedFrame();

    BandedFrame(BandedFrame const&) = delete;
    BandedFrame& operator=(BandedFrame const&) = delete;

    // Calls draw once per band with that band's painter, clipped to the band and in the state of the frame's
    // painter, and returns true; or returns false, having drawn nothing, when the frame or the draw is not worth
    // banding. Only the rows of area (in the painter's coordinates) are shared out, so that each band gets a
    // like share of the work; the outer bands reach the frame's edges. draw(painter, first) must not throw and
    // may touch shared data only when first is true.
    bool paint(QRectF const& area, std::function<void(QPainter*, bool first)> const& draw);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::helpers
