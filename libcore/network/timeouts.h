#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace core::network {

// How long any request of the program may wait: for its connection, and without a single byte moving. Every
// libcurl handle and every Qt request takes them, so no request hangs for ever.
struct RequestTimeouts
{
    std::chrono::milliseconds connect{30000};
    std::chrono::milliseconds stall{60000};
};

RequestTimeouts requestTimeouts();
// Process-wide; values below 1 ms are taken as 1 ms.
void setRequestTimeouts(RequestTimeouts timeouts);

// Sets both time-outs on a libcurl easy handle (CURL*): the connect limit, and libcurl's low-speed check (less
// than one byte a second over the stall limit, rounded up to whole seconds). libcurl averages that speed over a
// window of about five seconds, so after some bytes it ends a stalled transfer up to that much late; a handle
// that a StallWatch also watches ends in time.
void applyRequestTimeouts(void* curl);

// Ends a libcurl transfer in time once it stalls. What it measures: the time since the last change of any of the
// transfer's byte counts (body bytes received, body bytes sent, header bytes received, request bytes sent), or
// since the transfer began, whichever is later. Until the transfer's connection is ready (libcurl's pre-transfer
// time is still zero) the clock does not run: the connect limit covers that part. When that time reaches the
// stall limit (taken from requestTimeouts() when the watch is made, rounded up to whole seconds as for the
// low-speed check) the transfer is ended. libcurl calls the watch at least about once a second, also when no byte
// moves, so the transfer ends between the stall limit and about one second after it.
//
// The watch is the handle's transfer-info callback (it switches CURLOPT_NOPROGRESS off); a caller with a progress
// callback of its own chains it here rather than setting it on the handle. A transfer the watch ends returns
// CURLE_ABORTED_BY_CALLBACK; stalled() tells it from one the chained callback stopped. The watch must outlive
// every transfer of the handle it watches.
class StallWatch
{
public:
    // Called first on each call; true stops the transfer.
    using Chained = bool (*)(void* context, std::int64_t downloadTotal, std::int64_t downloaded,
                             std::int64_t uploadTotal, std::int64_t uploaded);

    explicit StallWatch(void* curl, Chained chained = nullptr, void* context = nullptr);
    ~StallWatch();
    StallWatch(StallWatch const&) = delete;
    StallWatch& operator=(StallWatch const&) = delete;

    void setChained(Chained chained, void* context);
    // Whether the watch, not the chained callback, ended the handle's last transfer.
    bool stalled() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network
