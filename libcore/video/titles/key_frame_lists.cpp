#include "libcore/video/titles/key_frame_lists.h"

#include <QEasingCurve>

#include <algorithm>
#include <functional>

namespace core::video::lower_third {

// Named, so that the helpers cannot meet those of another source compiled in the same unity batch.
namespace key_frame_rules {

// A frame narrower than this would give the drawing a zero-sized rectangle; such a frame is left out.
constexpr double minimumFrameWidth = 1e-10;

// Shapes one frame by the rule at t (0 .. 1); false leaves the frame out.
using FrameShape = std::function<bool(double t, KeyFrame& frame)>;

// count frames at t = k / (count - 1), k = 0 .. count - 1, each starting as the title at rest.
void appendFrames(std::vector<KeyFrame>& frames, MetaInfo const& title, int timeMs, int count, FrameShape const& shape)
{
    for (int k = 0; k < count; ++k) {
        double const t = count > 1 ? double(k) / double(count - 1) : 1.0;
        KeyFrame frame;
        frame.title = title;
        frame.timeMs = int(t * timeMs);
        if (shape(t, frame)) {
            frames.push_back(std::move(frame));
        }
    }
}

// The four colours of the frame at factor times the title's own opacities.
void fadeColours(MetaInfo& frame, MetaInfo const& title, double factor)
{
    factor = std::clamp(factor, 0.0, 1.0);
    auto const fade = [factor](QColor& colour, QColor const& own) { colour.setAlphaF(own.alphaF() * factor); };
    fade(frame.title.textColor, title.title.textColor);
    fade(frame.title.backgroundColor, title.title.backgroundColor);
    fade(frame.subtitle.textColor, title.subtitle.textColor);
    fade(frame.subtitle.backgroundColor, title.subtitle.backgroundColor);
}

std::vector<KeyFrame> reversed(std::vector<KeyFrame> const& frames)
{
    return std::vector<KeyFrame>(frames.rbegin(), frames.rend());
}

// The positions are written as the place plus (1 - e) times the way still to go, so that the last frame of an
// entrance (e = 1) lands on the title's own place to the last bit and draws as the title at rest.

// The fades that slide in: position = rest + (1 - e) * the start's offset in widths and heights, alphas a * e.
KeyFrameLists fadeIn(MetaInfo const& title, int timeMs, int count, double widthsOff, double heightsOff)
{
    KeyFrameLists lists;
    lists.animationTimeMs = timeMs;
    lists.frames.reserve(count);
    QEasingCurve const curve(QEasingCurve::InOutCubic);
    RectPosition const rest = title.rectPosition;
    appendFrames(lists.frames, title, timeMs, count, [&](double t, KeyFrame& frame) {
        double const e = curve.valueForProgress(t);
        if (widthsOff != 0.0) {
            frame.title.rectPosition.x = rest.x + widthsOff * rest.width * (1.0 - e);
        }
        if (heightsOff != 0.0) {
            frame.title.rectPosition.y = rest.y + heightsOff * rest.height * (1.0 - e);
        }
        fadeColours(frame.title, title, e);
        return true;
    });
    lists.backFrames = reversed(lists.frames);
    return lists;
}

KeyFrameLists backInDown(MetaInfo const& title)
{
    constexpr int timeMs = 1200;
    constexpr int dropCount = 47;
    constexpr int growCount = 53;
    constexpr double scale = 0.7;
    KeyFrameLists lists;
    lists.animationTimeMs = timeMs;
    lists.frames.reserve(dropCount + growCount);
    QEasingCurve const inOut(QEasingCurve::InOutCubic);
    QEasingCurve const in(QEasingCurve::InCubic);
    RectPosition const rest = title.rectPosition;
    double const dx = (rest.width - scale * rest.width) / 2.0;
    double const dy = (rest.height - scale * rest.height) / 2.0;

    // The title drops from above the frame at 70 % of its size and opacity ...
    appendFrames(lists.frames, title, timeMs, dropCount, [&](double t, KeyFrame& frame) {
        double const e = inOut.valueForProgress(t);
        frame.title.rectPosition.width = scale * rest.width;
        frame.title.rectPosition.x = rest.x + dx;
        frame.title.rectPosition.y = e * (rest.y - dy);
        fadeColours(frame.title, title, scale);
        return true;
    });
    // ... then grows about its centre to its full size and opacity.
    appendFrames(lists.frames, title, timeMs, growCount, [&](double t, KeyFrame& frame) {
        double const g = in.valueForProgress(t);
        double const f = inOut.valueForProgress(t);
        double const width = rest.width - 2.0 * dx * (1.0 - g);
        if (width < minimumFrameWidth) {
            return false;
        }
        frame.title.rectPosition.width = width;
        frame.title.rectPosition.x = rest.x + dx * (1.0 - g);
        frame.title.rectPosition.y = rest.y - dy * (1.0 - g);
        fadeColours(frame.title, title, 1.0 - (1.0 - scale) * (1.0 - f));
        return true;
    });
    lists.backFrames = reversed(lists.frames);
    return lists;
}

KeyFrameLists bounceIn(MetaInfo const& title)
{
    constexpr int timeMs = 500;
    constexpr int count = 60;
    KeyFrameLists lists;
    lists.animationTimeMs = timeMs;
    lists.frames.reserve(count);
    QEasingCurve const outBack(QEasingCurve::OutBack);
    QEasingCurve const inOut(QEasingCurve::InOutCubic);
    RectPosition const rest = title.rectPosition;
    appendFrames(lists.frames, title, timeMs, count, [&](double t, KeyFrame& frame) {
        double const s = outBack.valueForProgress(t);
        double const width = rest.width * s;
        // The first frame has no width at all.
        if (width < minimumFrameWidth) {
            return false;
        }
        frame.title.rectPosition.width = width;
        frame.title.rectPosition.x = rest.x + (1.0 - s) * rest.width / 2.0;
        frame.title.rectPosition.y = rest.y - (1.0 - s) * rest.height / 2.0;
        fadeColours(frame.title, title, inOut.valueForProgress(t));
        return true;
    });
    lists.backFrames = reversed(lists.frames);
    return lists;
}

// The bounces keep the title's opacities; their exits leave through the far side instead of retracing.
// place(e) is the entrance's position at OutBack value e, leave(e) the exit's at OutBack (1 - t) = e.
using Position = std::function<void(double e, RectPosition& rect)>;

KeyFrameLists bounce(MetaInfo const& title, int timeMs, int count, Position const& place, Position const& leave)
{
    KeyFrameLists lists;
    lists.animationTimeMs = timeMs;
    lists.frames.reserve(count);
    lists.backFrames.reserve(count);
    QEasingCurve const outBack(QEasingCurve::OutBack);
    appendFrames(lists.frames, title, timeMs, count, [&](double t, KeyFrame& frame) {
        place(outBack.valueForProgress(t), frame.title.rectPosition);
        return true;
    });
    appendFrames(lists.backFrames, title, timeMs, count, [&](double t, KeyFrame& frame) {
        leave(outBack.valueForProgress(1.0 - t), frame.title.rectPosition);
        return true;
    });
    return lists;
}

KeyFrameLists flipIn(MetaInfo const& title, Qt::Axis axis)
{
    constexpr int timeMs = 1000;
    constexpr int count = 80;
    KeyFrameLists lists;
    lists.animationTimeMs = timeMs;
    lists.frames.reserve(count);
    QEasingCurve const outQuart(QEasingCurve::OutQuart);
    QEasingCurve const inBack(QEasingCurve::InBack);
    appendFrames(lists.frames, title, timeMs, count, [&](double t, KeyFrame& frame) {
        fadeColours(frame.title, title, outQuart.valueForProgress(t));
        // From edge-on, through a small dip past flat (InBack), to flat.
        frame.angle = 90.0 * inBack.valueForProgress(1.0 - t);
        frame.axis = axis;
        return true;
    });
    lists.backFrames = reversed(lists.frames);
    return lists;
}

} // namespace key_frame_rules

bool isKeyFrameAnimation(AnimationType type)
{
    switch (type) {
    case AnimationType::Crossfade:
    case AnimationType::FadeInLeft:
    case AnimationType::FadeInRight:
    case AnimationType::FadeInDown:
    case AnimationType::FadeInUp:
    case AnimationType::BackInDown:
    case AnimationType::FadeInTopLeft:
    case AnimationType::BounceIn:
    case AnimationType::BounceDown:
    case AnimationType::BounceLeft:
    case AnimationType::BounceRight:
    case AnimationType::BounceUp:
    case AnimationType::FlipInX:
    case AnimationType::FlipInY:
        return true;
    case AnimationType::None:
    case AnimationType::Custom:
        break;
    }
    return false;
}

KeyFrameLists keyFrameLists(AnimationType type, MetaInfo const& title)
{
    RectPosition const rest = title.rectPosition;
    double const x0 = rest.x;
    double const y0 = rest.y;
    double const w = rest.width;
    double const h = rest.height;
    switch (type) {
    case AnimationType::Crossfade:
        return key_frame_rules::fadeIn(title, 1000, 80, 0.0, 0.0);
    case AnimationType::FadeInLeft:
        return key_frame_rules::fadeIn(title, 1000, 80, -1.0, 0.0);
    case AnimationType::FadeInRight:
        return key_frame_rules::fadeIn(title, 1000, 80, 1.0, 0.0);
    case AnimationType::FadeInDown:
        return key_frame_rules::fadeIn(title, 800, 60, 0.0, -1.0);
    case AnimationType::FadeInUp:
        return key_frame_rules::fadeIn(title, 800, 60, 0.0, 1.0);
    case AnimationType::FadeInTopLeft:
        return key_frame_rules::fadeIn(title, 800, 60, -1.0, -1.0);
    case AnimationType::BackInDown:
        return key_frame_rules::backInDown(title);
    case AnimationType::BounceIn:
        return key_frame_rules::bounceIn(title);
    case AnimationType::BounceDown:
        // In with the bottom edge from the top of the frame, out until the top edge reaches the bottom.
        return key_frame_rules::bounce(
            title, 800, 60, [=](double e, RectPosition& r) { r.y = y0 * e; },
            [=](double e, RectPosition& r) { r.y = y0 + (1.0 - e) * (1.0 - y0 + h); });
    case AnimationType::BounceLeft:
        // In from beyond the left edge, out through the right one.
        return key_frame_rules::bounce(
            title, 1000, 80, [=](double e, RectPosition& r) { r.x = x0 - (1.0 - e) * (x0 + w); },
            [=](double e, RectPosition& r) { r.x = x0 + (1.0 - e) * (1.0 - x0); });
    case AnimationType::BounceRight:
        // In from one frame width to the right, out through the left edge.
        return key_frame_rules::bounce(
            title, 1000, 80, [=](double e, RectPosition& r) { r.x = x0 + (1.0 - e); },
            [=](double e, RectPosition& r) { r.x = x0 - (1.0 - e) * (x0 + w); });
    case AnimationType::BounceUp:
        // In from below the frame, out through its top.
        return key_frame_rules::bounce(
            title, 800, 60, [=](double e, RectPosition& r) { r.y = y0 + (1.0 - e) * (h + 1.0); },
            [=](double e, RectPosition& r) { r.y = y0 - (1.0 - e) * (y0 + h); });
    case AnimationType::FlipInX:
        return key_frame_rules::flipIn(title, Qt::XAxis);
    case AnimationType::FlipInY:
        return key_frame_rules::flipIn(title, Qt::YAxis);
    case AnimationType::None:
    case AnimationType::Custom:
        break;
    }
    return {};
}

} // namespace core::video::lower_third
