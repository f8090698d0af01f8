#pragma once

#include <functional>

// Waiting in a test for something another thread or process does.
namespace test_support {

// Asks `condition` every 10 ms until it holds (true) or `timeoutMs` have passed (false).
bool eventually(std::function<bool()> const& condition, int timeoutMs = 6000);

// The same, running the calling thread's Qt events between the asks: for conditions that queued signals make true.
bool eventuallyRunningEvents(std::function<bool()> const& condition, int timeoutMs = 6000);

} // namespace test_support
