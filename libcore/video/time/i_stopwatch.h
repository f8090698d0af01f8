#pragma once

#include "libcore/video/time/i_counter.h"

namespace core::video::time {

// The stopwatch of a box, which counts up from its set time.
class IStopwatch : public ICounter
{
    Q_OBJECT
public:
    using ICounter::ICounter;
};

} // namespace core::video::time
