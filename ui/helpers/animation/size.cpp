/*
 * Moves a size between two values using a start and an end time on the manager's clock. Steps
 * before the end time interpolate, and the first one at or after it lands on the destination.
 * Jumps and redirections work by rewriting those fields, so a running object stays registered
 * until land() removes it.
 */
#include "ui/helpers/animation/size.h"

// QSizeF compares fuzzily, component by component.
namespace ui::helpers::animation {

namespace {

qint64 clockNow()
{
    AnimationManager const* const manager = AnimationManager::instance();
    return manager ? manager->now() : 0;
}

} // namespace

Size::Size(QObject* parent) : Size(QSizeF(-1, -1), parent) {}

Size::Size(QSizeF const& size, QObject* parent)
    : QObject(parent), m_start(size), m_destination(size), m_current(size), m_startTime(clockNow()),
      m_endTime(m_startTime)
{}

Size::~Size()
{
    animation::stopAnimation(this);
}

void Size::setValue(QSizeF const& size)
{
    // Both are compared: in mid-transition the present size may equal the new one while the
    // destination still differs.
    if (size == m_current && size == m_destination)
        return;
    m_current = size;
    m_destination = size;
    // Ends a running transition's time now, so its next step lands and sends finished(). When idle
    // this has no effect.
    m_endTime = clockNow();
    emit valueChanged();
}

void Size::transToValue(QSizeF const& size, int ms)
{
    if (size == m_destination)
        return;
    if (ms <= 0) {
        setValue(size);
        return;
    }
    AnimationManager* const manager = AnimationManager::instance();
    if (!manager) {
        m_start = size;
        m_destination = size;
        m_current = size;
        emit valueChanged();
        emit finished();
        return;
    }
    m_start = m_current;
    m_destination = size;
    m_startTime = manager->now();
    m_endTime = m_startTime + ms;
    if (!manager->isRunning(this))
        manager->start(this);
}

QSizeF Size::destinationValue() const
{
    return m_destination;
}

QSizeF Size::currentValue() const
{
    return m_current;
}

bool Size::isAnimationRunning() const
{
    AnimationManager const* const manager = AnimationManager::instance();
    return manager && manager->isRunning(this);
}

void Size::stop()
{
    if (isAnimationRunning())
        land();
}

void Size::step(qint64 now)
{
    if (now < m_endTime) {
        // ms is above 0 here, which keeps the span from being zero. A quarter of the way from 100
        // by 50 to 200 by 100 is 125 by 62.5.
        double const fraction = double(now - m_startTime) / double(m_endTime - m_startTime);
        m_current = m_start + (m_destination - m_start) * fraction;
        emit valueChanged();
        return;
    }
    land();
}

void Size::land()
{
    // Comes before the signals, so that a slot may start the next transition.
    animation::stopAnimation(this);
    m_current = m_destination;
    emit valueChanged();
    emit finished();
}

} // namespace ui::helpers::animation

#include "moc_size.cpp"
