#pragma once

// Waiting on the event loop of the test's thread for what the network code delivers through it.

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <thread>

namespace network_test {

// Runs the event loop until the condition holds; false when timeoutMs passed first.
inline bool spinUntil(std::function<bool()> const& done, int timeoutMs = 10000)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace network_test
