/*
 * Polls a condition until it holds or time runs out, with or without running Qt events between the
 * asks.
 */
#include "tests/support/eventually.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace test_support {

namespace {

bool poll(std::function<bool()> const& condition, int timeoutMs, int intervalMs, bool runEvents)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is asked before the clock is read, so a timeout of 0 still asks once, and
    // there is one more ask after the last sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        if (runEvents)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    }
    return true;
}

} // namespace

bool eventually(std::function<bool()> const& condition, int timeoutMs, int intervalMs)
{
    return poll(condition, timeoutMs, intervalMs, false);
}

bool eventuallyRunningEvents(std::function<bool()> const& condition, int timeoutMs)
{
    return poll(condition, timeoutMs, 10, true);
}

} // namespace test_support
