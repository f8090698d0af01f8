#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace core::video {

// A repeating timer of the overlays (the clock's, timer's and stopwatch's second ticks). Made, started, stopped
// and destroyed on one thread, whose event loop runs the timeout; the timeout never runs after stop() or the
// destructor has returned.
class IOverlayTimer
{
public:
    virtual ~IOverlayTimer() = default;
    // Starts, or starts again, with the first timeout one interval from now.
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// Time as the overlays see it: the local wall-clock time the clock shows, a monotonic millisecond count for the
// counters' seconds and the text's frame steps, and the timers that tick them. The program uses the system's;
// tests hand in a clock they step, so that the pictures at given times are exact.
//
// Threads: localTime() and nowMs() are called from any thread (the video thread reads them while drawing);
// createTimer() and the timer it returns belong to the calling thread (see IOverlayTimer).
class IOverlayClock
{
public:
    virtual ~IOverlayClock() = default;
    virtual QDateTime localTime() const = 0;
    // Milliseconds on a monotonic scale with an arbitrary origin.
    virtual qint64 nowMs() const = 0;
    virtual std::unique_ptr<IOverlayTimer> createTimer(std::function<void()> onTimeout) const = 0;
};

// The system's clock, one for the process.
std::shared_ptr<IOverlayClock> systemOverlayClock();

} // namespace core::video
