/*
 * Holds a point and moves it at once or through a QVariantAnimation. The running pointer is null
 * exactly while idle and names the one animation whose callbacks count; every new move ends the
 * previous glide first.
 */
#include "ui/video/tool_bar/pos_animation.h"

#include <QVariantAnimation>

namespace ui::video::tool_bar {

PosAnimation::PosAnimation() = default;

PosAnimation::~PosAnimation()
{
    // Quietly: nobody listens to a dying point.
    delete running;
}

void PosAnimation::setDuration(std::chrono::milliseconds duration)
{
    // Taken up by the next glide; one under way keeps its length.
    length = duration;
}

std::chrono::milliseconds PosAnimation::duration() const
{
    return length;
}

void PosAnimation::setCurve(QEasingCurve const& curve)
{
    easing = curve;
}

QEasingCurve PosAnimation::curve() const
{
    return easing;
}

QPoint PosAnimation::pos() const
{
    return current;
}

void PosAnimation::stop()
{
    if (!running)
        return;
    QVariantAnimation* const animation = running;
    // Cleared first, so late callbacks are ignored and isRun() is already false for listeners of
    // stopped(). The animation is deleted later because this call may come from within its own
    // signal.
    running = nullptr;
    animation->stop();
    animation->deleteLater();
    emit stopped();
}

void PosAnimation::setPos(QPoint const& pos)
{
    stop();
    // Set even if the point does not move: a first placing at (0, 0) emits nothing but still
    // counts.
    positioned = true;
    if (pos == current)
        return;
    current = pos;
    emit posChanged(current);
}

void PosAnimation::animatePos(QPoint const& pos)
{
    // Listeners get stopped() here even though another glide follows.
    stop();
    if (!positioned) {
        setPos(pos);
        return;
    }
    auto* const animation = new QVariantAnimation(this);
    animation->setStartValue(current);
    animation->setEndValue(pos);
    animation->setDuration(int(length.count()));
    animation->setEasingCurve(easing);
    // Must precede start(), which can report values, and with a zero duration finish, before it
    // returns.
    running = animation;
    connect(animation, &QVariantAnimation::valueChanged, this, [this, animation](QVariant const& value) {
        if (animation != running)
            return;
        QPoint const point = value.toPoint();
        // Values are rounded to whole pixels, so neighbouring steps often give the same point.
        if (point == current)
            return;
        current = point;
        emit posChanged(current);
    });
    connect(animation, &QVariantAnimation::finished, this, [this, animation] {
        animation->deleteLater();
        if (animation != running)
            return;
        running = nullptr;
        emit stopped();
    });
    animation->start();
}

bool PosAnimation::isRun() const
{
    return running != nullptr;
}

} // namespace ui::video::tool_bar

#include "moc_pos_animation.cpp"
