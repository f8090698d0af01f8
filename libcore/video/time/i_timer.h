#pragma once

#include "libcore/video/time/i_counter.h"

namespace core::video::time {

// The timer of a box, which counts down from its set time to 0.
class ITimer : public ICounter
{
    Q_OBJECT
public:
    using ICounter::ICounter;
};

} // namespace core::video::time
