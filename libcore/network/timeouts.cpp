#include "libcore/network/timeouts.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>

namespace core::network {

namespace {
std::atomic<long long> g_connectMs{30000};
std::atomic<long long> g_stallMs{60000};

long long stallSeconds(RequestTimeouts const& timeouts)
{
    return (timeouts.stall.count() + 999) / 1000;
}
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
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.connect.count()));
    // Less than one byte a second for the whole stall time ends the transfer; a slow but moving one goes on.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(stallSeconds(t)));
}

struct StallWatch::Impl
{
    using Clock = std::chrono::steady_clock;

    CURL* curl = nullptr;
    Chained chained = nullptr;
    void* context = nullptr;
    Clock::duration limit{};
    // The sum of the byte counts at the last call, and when it last changed.
    std::int64_t moved = -1;
    Clock::time_point lastMove;
    // libcurl's time since the start of the transfer at the last call: less than it means another transfer.
    curl_off_t elapsed = 0;
    bool stalled = false;

    static int onTransferInfo(void* self, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                              curl_off_t uploaded)
    {
        auto* impl = static_cast<Impl*>(self);
        try {
            if (impl->chained && impl->chained(impl->context, downloadTotal, downloaded, uploadTotal, uploaded))
                return 1;
            return impl->check(downloaded, uploaded) ? 0 : 1;
        } catch (...) {
            // Nothing may unwind through libcurl; stopping is the safe reading of a fault.
            return 1;
        }
    }

    // False when the transfer has stalled for the limit.
    bool check(curl_off_t downloaded, curl_off_t uploaded)
    {
        Clock::time_point const now = Clock::now();
        curl_off_t ready = 0;
        curl_off_t sinceStart = 0;
        long headerBytes = 0;
        long requestBytes = 0;
        curl_easy_getinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &ready);
        curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME_T, &sinceStart);
        curl_easy_getinfo(curl, CURLINFO_HEADER_SIZE, &headerBytes);
        curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &requestBytes);
        bool const anotherTransfer = sinceStart < elapsed;
        elapsed = sinceStart;
        std::int64_t const total = downloaded + uploaded + headerBytes + requestBytes;
        if (ready == 0 || anotherTransfer || total != moved) {
            moved = ready == 0 ? -1 : total;
            lastMove = now;
            stalled = false;
            return true;
        }
        if (now - lastMove < limit)
            return true;
        stalled = true;
        return false;
    }
};

StallWatch::StallWatch(void* curl, Chained chained, void* context) : d(std::make_unique<Impl>())
{
    d->curl = static_cast<CURL*>(curl);
    d->chained = chained;
    d->context = context;
    d->limit = std::chrono::seconds(stallSeconds(requestTimeouts()));
    d->lastMove = Impl::Clock::now();
    if (!curl)
        return;
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Impl::onTransferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, d.get());
}

StallWatch::~StallWatch() = default;

void StallWatch::setChained(Chained chained, void* context)
{
    d->chained = chained;
    d->context = context;
}

bool StallWatch::stalled() const
{
    return d->stalled;
}

} // namespace core::network
