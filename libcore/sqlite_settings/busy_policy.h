#pragma once

#include <chrono>

namespace core::rsqlite {

// An SQLite call that answers busy is made again after a pause, up to this many times.
constexpr int busyRetries = 80;

// The pause between two calls: 50 ms, so about 4 seconds in all before a call gives up.
std::chrono::milliseconds busyRetryPause();
// For tests, which cannot wait 4 seconds per case. Affects every connection of the process.
void setBusyRetryPause(std::chrono::milliseconds pause);

} // namespace core::rsqlite
