/*
 * Draws one frame of a transition between an outgoing and an incoming picture. drawTransitionOver
 * fills the background, then draws the outgoing picture and the incoming one over it; two switches
 * map the transition type to a few shared drawing routines. Both switches take the same progress,
 * 0 at the start and 1 at the end, and turn it into whatever their routine expects, often 1 - x or
 * x - 1. Nothing is remembered between calls, and painter state that a routine changes is saved
 * and restored. Faster routes, by bands or straight into the pixels, are taken only under
 * conditions meant to give the same picture.
 */
#include "libcore/video/transition/drawing.h"

#include "libcore/video/helpers/band_pool.h"
#include "libcore/video/helpers/deferred_canvas.h"
#include "libcore/video/transition/crossfade_pixels.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <cmath>
#include <stdexcept>

namespace {

void requirePainter(QPainter* painter)
{
    if (!painter) {
        throw std::invalid_argument("Cannot draw a transition without a painter.");
    }
}

// 3.14 rather than pi: the curve stops just short of 1, and the pictures' final positions depend on it.
float easing(float progress)
{
    // Slow at both ends and fast in the middle: 0.25 gives about 0.146, 0.5 about 0.4996 and 1
    // about 0.9999994.
    return static_cast<float>(0.5 - 0.5 * std::cos(double(progress) * 3.14));
}

// 1 at both ends, 0.6 in the middle.
float flowScale(float progress)
{
    // A parabola around the middle: progress 0.25 gives offCentre -0.5 and so 0.4 x 0.25 + 0.6 =
    // 0.7.
    float const offCentre = 2.0f * progress - 1.0f;
    return 0.4f * offCentre * offCentre + 0.6f;
}

// Stretches the entire picture to the destination without keeping its proportions.
void drawWhole(QPainter* painter, QRectF const& destination, QImage const& image)
{
    painter->drawImage(destination, image, QRectF(image.rect()));
}

// The crossfade's two whole-frame draws are the software path's costliest; on large frames they are shared out
// between the back-end's band threads. Only where bands give the very same picture: Qt's fast nearest-pixel
// scaling steps through the source from the first painted row, so a band starting lower lands a row apart.
void drawWholeInBands(QPainter* painter, QRectF const& destination, QImage const& image)
{
    bool const exact =
        destination.size() == QSizeF(image.size()) || painter->renderHints().testFlag(QPainter::SmoothPixmapTransform);
    if (exact) {
        core::video::helpers::BandedFrame bands(painter, &core::video::helpers::BandPool::shared());
        // Each band draws to the full destination and its painter limits it to its own part. When
        // paint returns false, the frame still has to be drawn by the plain call below.
        if (bands.paint(destination, [&](QPainter* band, bool) { drawWhole(band, destination, image); }))
            return;
    }
    drawWhole(painter, destination, image);
}

QRectF emptyAt(QPointF const& point)
{
    return QRectF(point, QSizeF(0, 0));
}

QRectF pixelAt(QPointF const& point)
{
    return QRectF(point, QSizeF(1, 1));
}

// The outgoing picture shrinks to nothing at the point, with its size following 1 -
// easing(progress).
void collapseTo(QPainter* painter, QImage const& image, QRectF const& rect, QPointF const& point, float progress)
{
    drawSourceWithPopup(painter, image, rect, emptyAt(point), progress);
}

// The incoming picture starts as a single pixel at the point and grows to fill rect.
void growFrom(QPainter* painter, QImage const& image, QRectF const& rect, QPointF const& point, float progress)
{
    drawSourceWithPopup(painter, image, pixelAt(point), rect, progress);
}

QPointF topLeft(QRectF const& r)
{
    return {r.x(), r.y()};
}

QPointF topRight(QRectF const& r)
{
    return {r.x() + r.width(), r.y()};
}

QPointF bottomLeft(QRectF const& r)
{
    return {r.x(), r.y() + r.height()};
}

// This is the outer edge, one past the last pixel: a 1920 x 1080 rectangle at the origin gives
// (1920, 1080), where QRect::bottomRight would give (1919, 1079).
QPointF bottomRight(QRectF const& r)
{
    return {r.x() + r.width(), r.y() + r.height()};
}

QPointF centre(QRectF const& r)
{
    return {r.x() + r.width() / 2, r.y() + r.height() / 2};
}

// The crossfade straight into the pixels of a plain painter's whole image: the same frame as the fill and the two
// draws give (the incoming picture at the opacity drawSourceWithCrossfade sets), in one pass.
bool crossfadeDirectly(QPainter* painter, QRect const& rect, QColor const& background, QImage const& incoming,
                       QImage const& outgoing, float progress, core::video::helpers::BandPool* pool)
{
    auto* const image = dynamic_cast<QImage*>(painter->device());
    // Writing into the pixels bypasses the painter, so this route needs a QImage as device, a rect
    // that covers all of it and a painter with plain settings. A progress that is not finite is
    // refused because the opacity is later cast to an integer.
    if (!image || rect != image->rect() || !std::isfinite(progress) || !core::video::helpers::paintsPlainly(*painter))
        return false;
    // Repeats the two subtractions of the painter route, the first in float and the second in
    // double. Using progress itself could differ in the last bits and fall into another of the 256
    // opacity steps.
    double const opacity = 1.0 - double(1.0f - progress);
    return core::video::transition::crossfadeInOnePass(*image, background, outgoing, incoming, opacity, pool);
}

} // namespace

// Here progress means how far the picture has faded away: 0 is opaque and 1 invisible. The
// foreground switch therefore passes 1 - x, so x = 0.25 arrives as 0.75 and draws at opacity 0.25.
// The opacity replaces the painter's own until the restore.
void drawSourceWithCrossfade(QPainter* painter, QRectF const& rect, QImage const& image, float progress)
{
    requirePainter(painter);
    painter->save();
    painter->setOpacity(1.0 - double(progress));
    drawWholeInBands(painter, rect, image);
    painter->restore();
}

void drawSourceWithThroughColor(QPainter* painter, QRectF const& rect, QImage const& image, float progress,
                                QColor color)
{
    requirePainter(painter);
    // Written as a negation so that a NaN progress also returns here, before the cast to int.
    if (!(progress < 0.5f)) {
        return;
    }
    // Below 0.5 the alpha stays under 250; a negative progress would otherwise give QColor an invalid alpha.
    color.setAlpha(qBound(0, static_cast<int>(progress * 500.0f), 255));
    drawWhole(painter, rect, image);
    painter->fillRect(rect, color);
}

// Moves position and size linearly from one rectangle to the other by the eased progress. From a
// pixel at (1920, 1080) to a full 1920 x 1080 frame, an eased value of 0.5 gives the corner (960,
// 540) and a width of 960.5.
void drawSourceWithPopup(QPainter* painter, QImage const& image, QRectF const& from, QRectF const& to, float progress)
{
    requirePainter(painter);
    qreal const e = easing(progress);
    QRectF const destination(from.x() + (to.x() - from.x()) * e, from.y() + (to.y() - from.y()) * e,
                             from.width() + (to.width() - from.width()) * e,
                             from.height() + (to.height() - from.height()) * e);
    drawWhole(painter, destination, image);
}

// The picture slides one width or height to the left or upwards while it shrinks and grows back.
// With a width of 1920 and progress 0.5 the scale is 0.6, the picture 1152 wide, and its left edge
// moves from a centred 384 to about -575.
void drawSourceWithFlow(QPainter* painter, QImage const& image, QRectF const& rect, float progress, bool horizontal)
{
    requirePainter(painter);
    qreal const scale = flowScale(progress);
    QSizeF const size(rect.width() * scale, rect.height() * scale);
    QPointF const start = centre(rect) - QPointF(size.width() / 2, size.height() / 2);
    QPointF const end =
        horizontal ? start - QPointF(std::trunc(rect.width()), 0) : start - QPointF(0, std::trunc(rect.height()));
    QPointF const corner = start + (end - start) * qreal(easing(progress));
    drawWhole(painter, QRectF(corner, size), image);
}

// The picture stays still and only the visible window moves. A positive progress keeps the right
// or lower part, a negative one the left or upper part: on 1920 pixels, 0.25 shows columns 480 to
// 1919 and -0.75 shows 0 to 479.
void drawSourceWithWipe(QPainter* painter, QImage const& image, QRectF const& rect, float progress, bool horizontal)
{
    requirePainter(painter);
    painter->save();
    // The cast cuts towards zero for both signs, so the two sides of a wipe may overlap by a pixel
    // but leave no gap. On a width of 100 at x = 0.333 the outgoing part starts at 33 and the
    // incoming one ends at 34.
    QRectF const visible = horizontal ? rect.translated(static_cast<int>(progress * rect.width()), 0)
                                      : rect.translated(0, static_cast<int>(progress * rect.height()));
    // Intersecting keeps a clip the painter already has, where replacing it would let the picture
    // spill outside.
    painter->setClipRect(visible, Qt::IntersectClip);
    drawWhole(painter, rect, image);
    painter->restore();
}

// Two opposite wipes leave the outer parts and open a gap from the centre. At progress 0.5 the
// shifts are -0.75 and 0.75, so 1920 columns keep 0 to 479 and 1440 to 1919. At 0 the halves meet,
// at 1 nothing is left.
void drawBackgroundSourceWithSplit(QPainter* painter, QImage const& image, QRectF const& rect, float progress,
                                   bool horizontal)
{
    requirePainter(painter);
    painter->save();
    drawSourceWithWipe(painter, image, rect, -0.5f - progress / 2, horizontal);
    drawSourceWithWipe(painter, image, rect, 0.5f + progress / 2, horizontal);
    painter->restore();
}

// The counterpart of the split above: a centred band as wide as the gap. At progress 0.5 on 1920
// columns it covers 480 to 1439.
void drawForegroundSourceWithSplit(QPainter* painter, QImage const& image, QRectF const& rect, float progress,
                                   bool horizontal)
{
    requirePainter(painter);
    painter->save();
    QPointF const middle = centre(rect);
    QRectF const band =
        horizontal
            ? QRectF(middle.x() - progress * rect.width() / 2, rect.y(), progress * rect.width(), rect.height())
            : QRectF(rect.x(), middle.y() - progress * rect.height() / 2, rect.width(), progress * rect.height());
    painter->setClipRect(band, Qt::IntersectClip);
    drawWhole(painter, rect, image);
    painter->restore();
}

namespace core::video::transition {

// Draws the outgoing picture, which is whole at progress 0 except for the types that skip it.
void drawBackgroundWithTransition(QPainter* painter, QRectF const& rect, QImage const& image, float progress, Type type)
{
    requirePainter(painter);
    float const x = progress;
    switch (type) {
    case Type::Crossfade:
        // Stays at full opacity, since only the incoming picture fades. If both were at half, they
        // would cover just 0.75 of the background and it would shine through.
        drawWholeInBands(painter, rect, image);
        break;
    case Type::ThroughBlack:
        drawSourceWithThroughColor(painter, rect, image, x, QColor(0, 0, 0));
        break;
    case Type::ThroughWhite:
        drawSourceWithThroughColor(painter, rect, image, x, QColor(255, 255, 255));
        break;
    case Type::FlowHorizontal:
        drawSourceWithFlow(painter, image, rect, x, true);
        break;
    case Type::FlowVertical:
        drawSourceWithFlow(painter, image, rect, x, false);
        break;
    case Type::WipeHorizontal:
        drawSourceWithWipe(painter, image, rect, x, true);
        break;
    case Type::WipeVertical:
        drawSourceWithWipe(painter, image, rect, x, false);
        break;
    // The outgoing picture shrinks towards the corner opposite the one the incoming picture grows from.
    case Type::PopupTopLeft:
        collapseTo(painter, image, rect, bottomRight(rect), x);
        break;
    case Type::PopupTopRight:
        collapseTo(painter, image, rect, bottomLeft(rect), x);
        break;
    case Type::PopupBottomLeft:
        collapseTo(painter, image, rect, topRight(rect), x);
        break;
    case Type::PopupBottomRight:
        collapseTo(painter, image, rect, topLeft(rect), x);
        break;
    case Type::PopupCenter:
        collapseTo(painter, image, rect, centre(rect), x);
        break;
    case Type::SplitOutHorizontal:
        drawBackgroundSourceWithSplit(painter, image, rect, x, true);
        break;
    case Type::SplitOutVertical:
        drawBackgroundSourceWithSplit(painter, image, rect, x, false);
        break;
    case Type::SplitInHorizontal:
        // Splitting in is splitting out with the roles swapped and time reversed: the outgoing
        // picture is the band, closing towards the centre as 1 - x falls.
        drawForegroundSourceWithSplit(painter, image, rect, 1.0f - x, true);
        break;
    case Type::SplitInVertical:
        drawForegroundSourceWithSplit(painter, image, rect, 1.0f - x, false);
        break;
    // A cut needs no outgoing picture, as the incoming one covers it. Random draws nothing in
    // either switch, so the caller has to choose a concrete type beforehand.
    case Type::Random:
    case Type::Cut:
        break;
    }
}

// Draws the incoming picture over what drawBackgroundWithTransition left, so it must be called
// second with the same progress and type.
void drawForegroundWithTransition(QPainter* painter, QRectF const& rect, QImage const& image, float progress, Type type)
{
    requirePainter(painter);
    float const x = progress;
    switch (type) {
    case Type::Crossfade:
        drawSourceWithCrossfade(painter, rect, image, 1.0f - x);
        break;
    case Type::ThroughBlack:
        drawSourceWithThroughColor(painter, rect, image, 1.0f - x, QColor(0, 0, 0));
        break;
    case Type::ThroughWhite:
        drawSourceWithThroughColor(painter, rect, image, 1.0f - x, QColor(255, 255, 255));
        break;
    // The incoming picture follows one width (height) behind the outgoing one and ends centred.
    case Type::FlowHorizontal:
        drawSourceWithFlow(painter, image, rect.translated(rect.width(), 0), x, true);
        break;
    case Type::FlowVertical:
        drawSourceWithFlow(painter, image, rect.translated(0, rect.height()), x, false);
        break;
    case Type::WipeHorizontal:
        // Runs from -1 to 0, so the visible window enters from the left and meets the outgoing
        // part, which uses x.
        drawSourceWithWipe(painter, image, rect, x - 1.0f, true);
        break;
    case Type::WipeVertical:
        drawSourceWithWipe(painter, image, rect, x - 1.0f, false);
        break;
    case Type::PopupTopLeft:
        growFrom(painter, image, rect, topLeft(rect), x);
        break;
    case Type::PopupTopRight:
        growFrom(painter, image, rect, topRight(rect), x);
        break;
    case Type::PopupBottomLeft:
        growFrom(painter, image, rect, bottomLeft(rect), x);
        break;
    case Type::PopupBottomRight:
        growFrom(painter, image, rect, bottomRight(rect), x);
        break;
    case Type::PopupCenter:
        growFrom(painter, image, rect, centre(rect), x);
        break;
    case Type::SplitOutHorizontal:
        drawForegroundSourceWithSplit(painter, image, rect, x, true);
        break;
    case Type::SplitOutVertical:
        drawForegroundSourceWithSplit(painter, image, rect, x, false);
        break;
    case Type::SplitInHorizontal:
        // The outer parts grow inwards and meet at x = 1, around the band that the outgoing
        // picture keeps.
        drawBackgroundSourceWithSplit(painter, image, rect, 1.0f - x, true);
        break;
    case Type::SplitInVertical:
        drawBackgroundSourceWithSplit(painter, image, rect, 1.0f - x, false);
        break;
    case Type::Random:
        break;
    case Type::Cut:
        // Ignores progress: the incoming picture is there in full from the first frame.
        drawWhole(painter, rect, image);
        break;
    }
}

// Tries the fastest route first and falls through to the next when one declines: direct pixels,
// then bands, then the painter as it is.
void drawTransitionOver(QPainter* painter, QRect const& rect, QColor const& background, QImage const& incoming,
                        QImage const& outgoing, float progress, Type type, helpers::BandPool* pool)
{
    requirePainter(painter);
    QRectF const target(rect);
    auto const drawAll = [&](QPainter* on) {
        on->save();
        // Source mode makes a translucent background replace the old contents instead of blending
        // with them. It is undone before the pictures, which need the painter's own mode.
        on->setCompositionMode(QPainter::CompositionMode_Source);
        on->fillRect(target, background);
        on->restore();
        drawBackgroundWithTransition(on, target, outgoing, progress, type);
        drawForegroundWithTransition(on, target, incoming, progress, type);
    };
    // Only where a band gives the very pixels of the whole: no scaling, whose nearest-pixel steps start from the
    // first painted row, and no clip of the transition's own.
    auto const unscaled = [&](QImage const& image) { return image.isNull() || image.size() == rect.size(); };
    // A null picture counts as unscaled. Flow and popup are left out because they scale, wipes and
    // splits because they set a clip.
    bool const fusable =
        (type == Type::Crossfade || type == Type::Cut || type == Type::ThroughBlack || type == Type::ThroughWhite) &&
        unscaled(incoming) && unscaled(outgoing);
    if (type == Type::Crossfade && fusable && !incoming.isNull() && !outgoing.isNull() &&
        crossfadeDirectly(painter, rect, background, incoming, outgoing, progress, pool))
        return;
    // Without a pool the frame is not banded as a whole, though a crossfade's single draws may
    // still use the shared pool.
    if (fusable && pool) {
        core::video::helpers::BandedFrame bands(painter, pool);
        // The band painters are clipped, so the pictures' own banding stays out of the way inside a band.
        if (bands.paint(target, [&](QPainter* band, bool) { drawAll(band); }))
            return;
    }
    drawAll(painter);
}

} // namespace core::video::transition
