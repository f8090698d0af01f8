/*
 * Adds elapsed seconds to the count and ends the run when the sum passes the maximum.
 */
#include "libcore/video/time/stopwatch.h"

namespace core::video::time {

Stopwatch::Stopwatch(std::shared_ptr<IOverlayClock> overlayClock)
    : CounterDisplay(DialMode::Stopwatch, 0, std::move(overlayClock))
{}

Stopwatch::~Stopwatch() = default;

bool Stopwatch::canStart() const
{
    return true;
}

void Stopwatch::advance(qint64 seconds)
{
    // At 359998 a step of 5 gives 360003, so it stops and shows 359999; landing exactly on 359999
    // does not stop it.
    qint64 value = time() + seconds;
    if (value > maximum) {
        stop();
        value = maximum;
    }
    setCounter(int(value));
}

} // namespace core::video::time

#include "moc_i_stopwatch.cpp"
#include "moc_stopwatch.cpp"
