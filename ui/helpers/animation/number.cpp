/*
 * Moves a number along a straight line from m_from to m_destination, with the position computed
 * from the clock at each timer step. A new target in mid-flight reuses the registration and only
 * resets the start point, time and duration. Setting a value directly leaves the registration
 * alone and lets the next step end the run.
 */
#include "ui/helpers/animation/number.h"

#include <QtGlobal>

#include <algorithm>

namespace ui::helpers::animation {

Number::Number(double value, QObject* parent) : QObject(parent), m_current(value), m_destination(value) {}

Number::~Number()
{
    animation::stopAnimation(this);
}

void Number::setValue(double value)
{
    bool const changed = m_current != value;
    m_current = value;
    m_destination = value;
    // Making start and destination equal is what step() recognises as arrived; it then sends
    // finished().
    if (AnimationManager* const manager = AnimationManager::instance(); manager && manager->isRunning(this)) {
        m_from = value;
        m_startTime = manager->now();
    }
    if (changed)
        emit valueChanged();
}

void Number::transToValue(double target, int ms)
{
    // Compared with the destination, not the present value, so repeating a request does not
    // restart a run under way.
    if (target == m_destination)
        return;
    m_destination = target;
    AnimationManager* const manager = AnimationManager::instance();
    if (!manager) {
        animation::stopAnimation(this);
        m_current = target;
        emit valueChanged();
        emit finished();
        return;
    }
    m_from = m_current;
    // At least 1, because step() divides by it.
    m_duration = std::max(ms, 1);
    m_startTime = manager->now();
    // A run that is merely redirected does not announce started() again.
    if (!manager->isRunning(this)) {
        manager->start(this);
        emit started();
    }
}

double Number::destinationValue() const
{
    return m_destination;
}

double Number::currentValue() const
{
    return m_current;
}

bool Number::isAnimationRunning() const
{
    AnimationManager const* const manager = AnimationManager::instance();
    return manager && manager->isRunning(this);
}

void Number::stop()
{
    if (!isAnimationRunning())
        return;
    animation::stopAnimation(this);
    m_current = m_destination;
    emit valueChanged();
    emit finished();
}

void Number::step(qint64 now)
{
    // Written as a fraction of the whole way rather than as speed times time, so that halfway is exactly half.
    double const progress = double(now - m_startTime) / m_duration;
    if (progress >= 1.0 || m_from == m_destination) {
        animation::stopAnimation(this);
        m_current = m_destination;
        emit valueChanged();
        emit finished();
        return;
    }
    // From 0 to 10 over 100 ms, a step at 40 ms gives 4.
    m_current = m_from + (m_destination - m_from) * progress;
    emit valueChanged();
}

} // namespace ui::helpers::animation

#include "moc_number.cpp"
