#pragma once

#include "libcore/video/time/counter_display.h"
#include "libcore/video/time/i_stopwatch.h"

namespace core::video::time {

// Counts up from its reset time (0 when new) while started, and stops by itself at 99:59:59.
class Stopwatch : public CounterDisplay<IStopwatch>
{
    Q_OBJECT
public:
    explicit Stopwatch(std::shared_ptr<IOverlayClock> overlayClock = {});
    ~Stopwatch() override;

    // The most it shows, 99:59:59.
    static int const maximum = 359999;

protected:
    bool canStart() const override;
    void advance(qint64 seconds) override;
};

} // namespace core::video::time
