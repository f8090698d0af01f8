/*
 * Keeps one replaceable hook that socket waits pass through before they are armed.
 */
#include "libcore/network/web/delay_filter.h"

namespace core::network::web {

namespace {

DelayFilter& filter()
{
    static DelayFilter current;
    return current;
}

} // namespace

void setDelayFilter(DelayFilter value)
{
    filter() = std::move(value);
}

int effectiveDelay(char const* what, int requestedMs)
{
    DelayFilter const& current = filter();
    // Calling an empty std::function would throw, hence the test.
    return current ? current(what, requestedMs) : requestedMs;
}

} // namespace core::network::web
