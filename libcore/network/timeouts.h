#pragma once

#include <chrono>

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

// Sets both time-outs on a libcurl easy handle (CURL*). The stall limit is rounded up to whole seconds, which
// is what libcurl counts in.
void applyRequestTimeouts(void* curl);

} // namespace core::network
