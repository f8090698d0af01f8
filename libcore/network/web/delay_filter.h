#pragma once

#include <functional>

// Every wait of the push-notification and messaging sockets (start delays, retries, back-off, pings) is armed for
// the time effectiveDelay() gives. In the program that is the time asked for; tests put a filter in to read each
// wait asked for and to shorten it. UI thread, like the sockets.
namespace core::network::web {

// what names the wait ("push start", "messaging reconnect", ...); the result is the wait to arm, in milliseconds.
using DelayFilter = std::function<int(char const* what, int requestedMs)>;

// An empty filter restores the times as asked.
void setDelayFilter(DelayFilter filter);
int effectiveDelay(char const* what, int requestedMs);

} // namespace core::network::web
