#pragma once

#include <functional>

class QColor;
class QImage;
class QPainter;
class QRectF;

namespace core::video::helpers {

// The clear of a whole canvas, put off until the first draw on it. A draw that replaces every pixel of the canvas
// with opaque ones makes it needless: the canvas then shows exactly what it would have shown, cleared first. Any
// other draw has the canvas cleared before it. Made, used and ended on one thread (the video thread).
//
// Whoever paints on the canvas by other means than helpers::Painter calls flush() first.
class PendingClear
{
public:
    // clear fills the whole canvas; it is called at most once.
    explicit PendingClear(std::function<void()> clear);
    // Clears, when no draw has yet.
    ~PendingClear();

    PendingClear(PendingClear const&) = delete;
    PendingClear& operator=(PendingClear const&) = delete;

    bool isPending() const { return m_pending; }
    // Clears now, when still pending.
    void flush();
    // Before a draw with that painter: nothing when the draw covers the painter's whole device with opaque pixels
    // (opaque stating that the picture has no translucent pixel), the clear otherwise. area is the part the draw
    // paints, in the painter's own coordinates, clipped to what it draws.
    void beforeDraw(QPainter const& painter, QRectF const& area, bool opaque);

private:
    std::function<void()> m_clear;
    bool m_pending = true;
};

// Whether a draw of the painter in its present state over area (its own coordinates) paints every pixel of its
// device, and only with what it draws: full opacity, source-over, no clip and no transform.
bool coversDevice(QPainter const& painter, QRectF const& area);

} // namespace core::video::helpers
