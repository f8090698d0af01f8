/*
 * Runs a colour transition as a start colour, a target and a start time, from which each timer
 * step computes the present colour afresh. The object is registered with the animation manager
 * exactly while it is animated, so registration doubles as the running flag. Every way out of a
 * transition unregisters first and signals afterwards.
 */
#include "ui/helpers/animation/color.h"

#include <algorithm>

namespace ui::helpers::animation {

Color::Color(QColor const& color, QObject* parent) : QObject(parent), m_current(color), m_target(color) {}

Color::~Color()
{
    // The manager keeps a bare pointer, which must not outlive this object.
    animation::stopAnimation(this);
}

void Color::setColor(QColor const& color)
{
    animation::stopAnimation(this);
    m_current = color;
    m_target = color;
    emit changed();
}

void Color::transToColor(QColor const& color, int durationMs)
{
    transToColor(color, durationMs, 0);
}

void Color::transToColor(QColor const& color, int durationMs, int delayMs)
{
    animation::stopAnimation(this);
    // Tested after the stop, so asking for the present colour in mid-transition freezes it there
    // without signals.
    if (m_current == color)
        return;
    AnimationManager* const manager = AnimationManager::instance();
    if (!manager) {
        m_current = color;
        m_target = color;
        emit changed();
        emit finished();
        return;
    }
    m_from = m_current;
    m_target = color;
    m_duration = std::max(durationMs, 0);
    m_delay = std::max(delayMs, 0);
    m_startTime = manager->now();
    manager->start(this);
}

QColor Color::currentColor() const
{
    return m_current;
}

void Color::stop()
{
    animation::stopAnimation(this);
}

void Color::finish()
{
    if (!isAnimated())
        return;
    animation::stopAnimation(this);
    m_current = m_target;
    m_from = m_target;
    emit changed();
    emit finished();
}

bool Color::isAnimated() const
{
    AnimationManager const* const manager = AnimationManager::instance();
    return manager && manager->isRunning(this);
}

void Color::step(qint64 now)
{
    qint64 const elapsed = now - m_startTime;
    // With a duration of 200 and a delay of 50, a first step at 60 ms shows 30 percent at once.
    if (m_delay != 0) {
        if (elapsed <= m_delay)
            return;
        m_delay = 0;
    }
    // Also catches a duration of 0, which the division below could not take. Unregistering before
    // the signals lets a slot start a new transition without it being cancelled here.
    if (elapsed >= m_duration) {
        animation::stopAnimation(this);
        m_current = m_target;
        emit changed();
        emit finished();
        return;
    }
    double const progress = std::max(double(elapsed) / m_duration, 0.0);
    // Truncated toward zero, channel by channel.
    auto const channel = [progress](int from, int to) { return int(from + (to - from) * progress); };
    // A channel going from 0 to 255 stands at 127 halfway.
    m_current = QColor(channel(m_from.red(), m_target.red()), channel(m_from.green(), m_target.green()),
                       channel(m_from.blue(), m_target.blue()), channel(m_from.alpha(), m_target.alpha()));
    emit changed();
}

} // namespace ui::helpers::animation

#include "moc_color.cpp"
