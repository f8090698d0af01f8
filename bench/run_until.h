#pragma once

// Turning the interface's event loop until what a bench waits for has happened.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace bench {

// False when the condition still fails after the milliseconds.
inline bool runUntil(std::function<bool()> const& condition, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace bench
