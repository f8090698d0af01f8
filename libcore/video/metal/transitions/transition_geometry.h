#pragma once

#include "libcore/video/metal/painter/uniforms.h"

#include <QPointF>
#include <QRect>
#include <QSize>

#include <array>

namespace core::video::metal {

// The arithmetic of the transitions that move, scale or cut the pictures, apart from the drawing. p is the
// progress from 0 to 1; pass 1 draws the first picture, pass 2 the second. Scissor rectangles are in canvas pixels,
// y from the top.
namespace transition_geometry {

// 1 at both ends, 0.6 at the half.
float flowScale(float progress);
// Pass 1 moves the outgoing picture off to the left (upwards), pass 2 brings the incoming one in from the right
// (from below).
TransformMatrix flowMatrix(float progress, int pass, bool horizontal);

// 0.5 - cos(p x 3.14) x 0.5: 3.14, not pi, as the software transitions use, so the curve stops just short of 1.
float popupEase(float progress);
// The corner the incoming picture grows out of, as an offset in clip space: (1, -1) for the top-left popup, (0, 0)
// for the centre one and for values that are not popups.
QPointF popupCornerOffset(int type);
// Pass 1 shrinks the outgoing picture into the corner opposite the type's, pass 2 grows the incoming one out of it.
TransformMatrix popupMatrix(float progress, int pass, int type);

// Pass 1 covers the canvas; pass 2 the centred band, which opens with the progress outwards and closes inwards.
QRect splitScissor(QSize const& canvas, float progress, int pass, bool horizontal, bool outwards);
// Pass 1 the outgoing picture right of (below) the edge, pass 2 the incoming one left of (above) it.
QRect wipeScissor(QSize const& canvas, float progress, int pass, bool horizontal);

} // namespace transition_geometry

} // namespace core::video::metal
