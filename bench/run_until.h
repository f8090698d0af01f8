#pragma once

// Turning the interface's event loop until what a bench waits for has happened.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <functional>

namespace bench {

// False when the condition still fails after the milliseconds. Each turn handles the events that came, waiting up to
// waitMs for one (with QEventLoop::WaitForMoreEvents in the flags, the loop sleeps while nothing happens).
inline bool runUntil(std::function<bool()> const& condition, int ms = 60000,
                     QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents, int waitMs = 5)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(flags, waitMs);
    }
    return true;
}

// As runUntil, checked after every event batch, but sleeping while nothing happens: the wait takes no processor time
// from a server the bench times beside it.
inline bool spinUntil(std::function<bool()> const& done, int timeoutMs)
{
    return runUntil(done, timeoutMs, QEventLoop::WaitForMoreEvents, 50);
}

} // namespace bench
