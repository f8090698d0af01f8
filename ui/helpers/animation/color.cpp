#include "ui/helpers/animation/color.h"

#include <QtMath>

namespace ui::helpers::animation {

Color::Color(QColor const& color, QObject* parent) : QObject(parent), m_current(color), m_target(color) {}

Color::~Color()
{
    stopAnimation();
}

void Color::setColor(QColor const& color)
{
    stopAnimation();
    m_current = color;
    m_target = color;
    emit changed();
}

void Color::transToColor(QColor const& color, int durationMs)
{
    stopAnimation();
    if (m_current == color)
        return;
    AnimationManager* const manager = AnimationManager::instance();
    if (!manager || durationMs <= 0) {
        m_current = color;
        m_target = color;
        emit changed();
        emit finished();
        return;
    }
    m_from = m_current;
    m_target = color;
    m_duration = durationMs;
    m_startTime = manager->now();
    manager->start(this);
}

QColor Color::currentColor() const
{
    return m_current;
}

void Color::step(qint64 now)
{
    double const progress = qBound(0.0, double(now - m_startTime) / m_duration, 1.0);
    if (progress >= 1.0) {
        stopAnimation();
        m_current = m_target;
        emit changed();
        emit finished();
        return;
    }
    auto const channel = [progress](int from, int to) { return qRound(from + (to - from) * progress); };
    m_current = QColor(channel(m_from.red(), m_target.red()), channel(m_from.green(), m_target.green()),
                       channel(m_from.blue(), m_target.blue()), channel(m_from.alpha(), m_target.alpha()));
    emit changed();
}

void Color::stopAnimation()
{
    if (AnimationManager* const manager = AnimationManager::instance())
        manager->stop(this);
}

} // namespace ui::helpers::animation
