#pragma once

#include <functional>

// Waiting in a test for something another thread or process does.
namespace test_support {

// How often a condition that asks another process (over a socket, or by running a tool) is asked: each ask costs
// a round trip through that process, which a 10 ms pace would keep busy.
inline constexpr int kAskProcessEveryMs = 50;

// Asks `condition` every `intervalMs` until it holds (true) or `timeoutMs` have passed (false).
bool eventually(std::function<bool()> const& condition, int timeoutMs = 6000, int intervalMs = 10);

// The same, running the calling thread's Qt events between the asks: for conditions that queued signals make true.
bool eventuallyRunningEvents(std::function<bool()> const& condition, int timeoutMs = 6000);

} // namespace test_support
