#pragma once

namespace core::video::time {

class IClock;
class ITimer;
class IStopwatch;

// The time overlay of a box as the clock tool panel and the preset files reach its three members.
class ITime
{
public:
    virtual ~ITime() = default;
    virtual IClock* clock() const = 0;
    virtual ITimer* timer() const = 0;
    virtual IStopwatch* stopwatch() const = 0;
};

} // namespace core::video::time
