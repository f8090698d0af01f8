#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace core::video {

// Gives each composed frame its start time in milliseconds. With a target frame rate set, it smooths the jitter of
// the frame clock into the exact cadence of that rate (33, 33, 34 ms at 30 fps), so three frames span exactly
// 100 ms; a jitter too large to be jitter passes through unchanged. Safe to call from several threads.
class FPSTimestampGenerator
{
public:
    // The monotonic clock's time since its epoch, called under the generator's lock. Replaceable so that the
    // cadence can be driven exactly.
    using Clock = std::function<std::chrono::nanoseconds()>;

    // absolute: timestamps are milliseconds of the monotonic clock; otherwise milliseconds since the last
    // restart() (or since construction).
    explicit FPSTimestampGenerator(bool absolute);
    FPSTimestampGenerator(bool absolute, Clock clock);
    ~FPSTimestampGenerator();

    FPSTimestampGenerator(FPSTimestampGenerator const&) = delete;
    FPSTimestampGenerator& operator=(FPSTimestampGenerator const&) = delete;

    // 0, or a rate without a known cadence, turns the correction off.
    void setTargetFPS(int fps);
    void restart();
    std::int64_t currentTimestamp();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video
