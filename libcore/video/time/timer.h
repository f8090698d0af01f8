#pragma once

#include "libcore/video/time/counter_display.h"
#include "libcore/video/time/i_timer.h"

namespace core::video::time {

// Counts down from its reset time (five hours when new) while started. It shows 00:00:00 for one tick and stops
// at the next, so the zero is seen for a whole second.
class Timer : public CounterDisplay<ITimer>
{
    Q_OBJECT
public:
    explicit Timer(std::shared_ptr<IOverlayClock> overlayClock = {});
    ~Timer() override;

protected:
    // A timer at 0 has nothing to count.
    bool canStart() const override;
    void advance(qint64 seconds) override;
};

} // namespace core::video::time
