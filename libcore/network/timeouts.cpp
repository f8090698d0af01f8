#include "libcore/network/timeouts.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>

namespace core::network {

namespace {
std::atomic<long long> g_connectMs{30000};
std::atomic<long long> g_stallMs{60000};
} // namespace

RequestTimeouts requestTimeouts()
{
    RequestTimeouts t;
    t.connect = std::chrono::milliseconds(g_connectMs.load());
    t.stall = std::chrono::milliseconds(g_stallMs.load());
    return t;
}

void setRequestTimeouts(RequestTimeouts timeouts)
{
    g_connectMs = std::max<long long>(1, timeouts.connect.count());
    g_stallMs = std::max<long long>(1, timeouts.stall.count());
}

void applyRequestTimeouts(void* curl)
{
    if (!curl)
        return;
    auto const t = requestTimeouts();
    long const stallSeconds = static_cast<long>((t.stall.count() + 999) / 1000);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.connect.count()));
    // Less than one byte a second for the whole stall time ends the transfer; a slow but moving one goes on.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stallSeconds);
}

} // namespace core::network
