#pragma once

#include "libcore/video/transition/type.h"

class QColor;
class QImage;
class QPainter;
class QRect;
class QRectF;

namespace core::video::helpers {
class BandPool;
}

// The CPU drawing of the transitions: the building blocks. Each draws the whole image, scaled, into a destination
// that depends on the progress p, and leaves the painter's state as it found it. A null painter raises
// std::invalid_argument.

// Opacity 1 - p.
void drawSourceWithCrossfade(QPainter* painter, QRectF const& rect, QImage const& image, float progress);
// Below p = 0.5 only: the image under the colour at alpha p x 500; from 0.5 on nothing.
void drawSourceWithThroughColor(QPainter* painter, QRectF const& rect, QImage const& image, float progress,
                                QColor color);
// Moves and resizes the destination from one rectangle to the other along the easing curve.
void drawSourceWithPopup(QPainter* painter, QImage const& image, QRectF const& from, QRectF const& to, float progress);
// Shrinks to 60 % in the middle while sliding one width left (one height up when not horizontal).
void drawSourceWithFlow(QPainter* painter, QImage const& image, QRectF const& rect, float progress, bool horizontal);
// p in 0..1 keeps the part right of (below) rect's origin + p x size; p in -1..0 the part left of (above)
// rect's far edge + p x size.
void drawSourceWithWipe(QPainter* painter, QImage const& image, QRectF const& rect, float progress, bool horizontal);
// The two outer parts, with a centred gap of about p x size.
void drawBackgroundSourceWithSplit(QPainter* painter, QImage const& image, QRectF const& rect, float progress,
                                   bool horizontal);
// The centred band of p x size.
void drawForegroundSourceWithSplit(QPainter* painter, QImage const& image, QRectF const& rect, float progress,
                                   bool horizontal);

namespace core::video::transition {

// The outgoing picture of a transition of that type at progress 0..1. Random, and values that are not transition
// types, draw nothing.
void drawBackgroundWithTransition(QPainter* painter, QRectF const& rect, QImage const& image, float progress,
                                  Type type);
// The incoming picture, drawn over the outgoing one.
void drawForegroundWithTransition(QPainter* painter, QRectF const& rect, QImage const& image, float progress,
                                  Type type);

// The whole frame of a transition: rect set to the background colour (its pixels replaced, not blended), then the
// outgoing picture and the incoming one over it. The types that draw both pictures unscaled and unclipped (the
// crossfade, the cut and the passes through black and white) are made band by band on the pool's threads on large
// frames, each band filled and both pictures drawn into it in one pass while its rows are at hand; the picture is
// the one the three steps give one after the other on the painter alone.
void drawTransitionOver(QPainter* painter, QRect const& rect, QColor const& background, QImage const& incoming,
                        QImage const& outgoing, float progress, Type type, helpers::BandPool* pool);

} // namespace core::video::transition
