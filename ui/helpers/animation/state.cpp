/*
 * Moves a control's look from one state to another over time. transToState() sets the two ends,
 * the duration and the start time, step() turns the time handed to it into progress, and listeners
 * of changed() read the result through getCurrentTransition(). The members are updated before
 * changed() goes out, so a slot reads the new values.
 */
#include "ui/helpers/animation/state.h"

#include <algorithm>

namespace ui::helpers::animation {

State::State(ui::common::State const& state, QObject* parent) : QObject(parent), m_from(state), m_to(state) {}

State::~State()
{
    animation::stopAnimation(this);
}

void State::setState(ui::common::State const& state)
{
    // Both ends are compared, so a change still on its way to this state is cut short too.
    if (m_from == state && m_to == state)
        return;
    m_from = state;
    m_to = state;
    m_progress = 1.0;
    // A running change is left to end at its next step, with its finished(), so that whoever waits for it is told.
    if (AnimationManager* const manager = AnimationManager::instance(); manager && manager->isRunning(this))
        m_startTime = manager->now() - m_duration;
    emit changed();
}

void State::transToState(ui::common::State const& state, int ms)
{
    if (state == m_to)
        return;
    bool const jumped = m_progress != 0.0;
    // Interrupted at 0.4 between A and B, a change to C starts from B; interrupted at 0, it runs
    // from A to C.
    if (m_progress > 0.0)
        m_from = m_to;
    m_to = state;
    m_progress = 0.0;
    AnimationManager* const manager = AnimationManager::instance();
    if (!manager) {
        m_progress = 1.0;
        emit started();
        emit changed();
        emit finished();
        return;
    }
    // The look jumps to the state left, at the start of its change: drawn at once, not a tick later.
    if (jumped)
        emit changed();
    m_duration = std::max(ms, 1);
    m_startTime = manager->now();
    // A running change is only given new times, so started() is not emitted again for it.
    if (!manager->isRunning(this)) {
        manager->start(this);
        emit started();
    }
}

ui::common::State State::destinationState() const
{
    return m_to;
}

void State::getCurrentTransition(ui::common::State* from, ui::common::State* to, double* progress) const
{
    if (from)
        *from = m_from;
    if (to)
        *to = m_to;
    if (progress)
        *progress = m_progress;
}

bool State::isAnimationRunning() const
{
    AnimationManager const* const manager = AnimationManager::instance();
    return manager && manager->isRunning(this);
}

void State::finish()
{
    if (!isAnimationRunning())
        return;
    animation::stopAnimation(this);
    m_progress = 1.0;
    emit changed();
    emit finished();
}

void State::step(qint64 now)
{
    // 50 ms into a change of 200 ms gives 0.25; the duration is at least 1, so the division is
    // defined.
    double const progress = double(now - m_startTime) / m_duration;
    if (progress >= 1.0) {
        animation::stopAnimation(this);
        m_progress = 1.0;
        emit changed();
        emit finished();
        return;
    }
    m_progress = std::max(progress, 0.0);
    emit changed();
}

} // namespace ui::helpers::animation

#include "moc_state.cpp"
