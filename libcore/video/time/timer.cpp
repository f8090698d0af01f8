/*
 * Subtracts elapsed seconds from the count and holds it at 0, where canStart() turns false.
 */
#include "libcore/video/time/timer.h"

namespace core::video::time {

Timer::Timer(std::shared_ptr<IOverlayClock> overlayClock)
    : CounterDisplay(DialMode::Timer, 18000, std::move(overlayClock))
{}

Timer::~Timer() = default;

bool Timer::canStart() const
{
    return time() != 0;
}

void Timer::advance(qint64 seconds)
{
    // At 3, a step of 5 gives -2: it shows 0 and stops at once, without the extra tick.
    qint64 const value = time() - seconds;
    setCounter(int(qMax<qint64>(0, value)));
    if (value < 0)
        stop();
}

} // namespace core::video::time

#include "moc_i_timer.cpp"
#include "moc_timer.cpp"
