/*
 * Turns the progress and the pass number into the matrices and scissor rectangles that place the
 * two pictures of a transition. Nothing is kept between calls: the transition types ask again
 * before each pass they draw, and both passes must be given the same progress for the pictures to
 * line up.
 */
#include "libcore/video/metal/transitions/transition_geometry.h"

#include <cmath>

namespace core::video::metal {

namespace transition_geometry {

float flowScale(float progress)
{
    float const offCentre = 2.0f * progress - 1.0f;
    return 0.4f * offCentre * offCentre + 0.6f;
}

TransformMatrix flowMatrix(float progress, int pass, bool horizontal)
{
    // The two offsets stay 2 apart, the full width of clip space: at progress 0.25 pass 1 is at
    // -0.5 and pass 2 at 1.5, both scaled by 0.7.
    float const t = pass == 1 ? -2.0f * progress : 2.0f - 2.0f * progress;
    float const s = flowScale(progress);
    // Clip space has y up: the outgoing picture leaves upwards, the incoming one comes up from below.
    return horizontal ? TransformMatrix::moveAndScale(t, 0.0f, s) : TransformMatrix::moveAndScale(0.0f, -t, s);
}

float popupEase(float progress)
{
    return 0.5f - std::cos(progress * 3.14f) * 0.5f;
}

QPointF popupCornerOffset(int type)
{
    switch (type) {
    case 7: // top left
        return {1.0, -1.0};
    case 8: // top right
        return {-1.0, -1.0};
    case 9: // bottom left
        return {1.0, 1.0};
    case 10: // bottom right
        return {-1.0, 1.0};
    default:
        return {0.0, 0.0};
    }
}

TransformMatrix popupMatrix(float progress, int pass, int type)
{
    float const e = popupEase(progress);
    QPointF const offset = popupCornerOffset(type);
    float const dx = float(offset.x());
    float const dy = float(offset.y());
    // For a corner type, offset and scale add up to 1, so the picture keeps touching its corner.
    // Type 7 at e = 0.5 puts pass 1 at (0.5, -0.5) and pass 2 at (-0.5, 0.5), both at half size.
    if (pass == 1)
        return TransformMatrix::moveAndScale(dx * e, dy * e, 1.0f - e);
    return TransformMatrix::moveAndScale(-dx * (1.0f - e), -dy * (1.0f - e), e);
}

QRect splitScissor(QSize const& canvas, float progress, int pass, bool horizontal, bool outwards)
{
    int const w = canvas.width();
    int const h = canvas.height();
    if (pass == 1)
        return QRect(0, 0, w, h);
    float const x = outwards ? progress : 1.0f - progress;
    if (horizontal) {
        // Cut to whole pixels: a width of 1920 at progress 0.25 gives 480 pixels from x = 720
        // outwards, 1440 from x = 240 inwards.
        int const c = int(x * float(w));
        return QRect((w - c) / 2, 0, c, h);
    }
    int const c = int(x * float(h));
    return QRect(0, (h - c) / 2, w, c);
}

QRect wipeScissor(QSize const& canvas, float progress, int pass, bool horizontal)
{
    int const w = canvas.width();
    int const h = canvas.height();
    int const keptWidth = int(float(w) * (1.0f - progress));
    int const keptHeight = int(float(h) * (1.0f - progress));
    // Both passes use the same rounded size, so they meet without gap or overlap: 1921 wide at
    // 0.25 keeps 1440, pass 1 starting at 481 and pass 2 ending there.
    if (pass == 1)
        return horizontal ? QRect(w - keptWidth, 0, keptWidth, h) : QRect(0, h - keptHeight, w, keptHeight);
    return horizontal ? QRect(0, 0, w - keptWidth, h) : QRect(0, 0, w, h - keptHeight);
}

} // namespace transition_geometry

} // namespace core::video::metal
