#include "libcore/video/fps_timestamp_generator.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace core::video {

namespace {

std::chrono::nanoseconds monotonicNow()
{
    return std::chrono::steady_clock::now().time_since_epoch();
}

std::int64_t wholeMilliseconds(std::chrono::nanoseconds time)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
}

} // namespace

struct FPSTimestampGenerator::Impl
{
    Impl(bool absolute, Clock clock) : absolute(absolute), clock(clock ? std::move(clock) : Clock(monotonicNow))
    {
        start = this->clock();
        // Each list adds up to whole milliseconds over whole frames, so following it never drifts.
        cadences = {
            {5, {200}}, {10, {100}}, {15, {66, 67, 67}}, {20, {50}}, {25, {40}}, {30, {33, 33, 34}}, {60, {16, 17, 17}},
        };
    }

    bool const absolute;
    Clock const clock;
    int targetFPS = 0;
    std::chrono::nanoseconds start{0};
    std::map<int, std::vector<std::int64_t>> cadences;
    std::uint64_t cadencePosition = 0;
    std::mutex lock;
    // 0 while nothing has been given out yet.
    std::int64_t lastTimestamp = 0;
};

FPSTimestampGenerator::FPSTimestampGenerator(bool absolute) : FPSTimestampGenerator(absolute, Clock()) {}

FPSTimestampGenerator::FPSTimestampGenerator(bool absolute, Clock clock)
    : d(std::make_unique<Impl>(absolute, std::move(clock)))
{}

FPSTimestampGenerator::~FPSTimestampGenerator() = default;

void FPSTimestampGenerator::setTargetFPS(int fps)
{
    std::lock_guard<std::mutex> guard(d->lock);
    d->targetFPS = fps;
    d->cadencePosition = 0;
}

void FPSTimestampGenerator::restart()
{
    std::lock_guard<std::mutex> guard(d->lock);
    if (!d->absolute) {
        d->start = d->clock();
    }
    d->cadencePosition = 0;
    d->lastTimestamp = 0;
}

std::int64_t FPSTimestampGenerator::currentTimestamp()
{
    std::lock_guard<std::mutex> guard(d->lock);
    // The clock is read under the lock too: read before it, a restart() on another thread could move the start
    // past the moment read and make the relative time negative.
    auto const now = d->clock();
    std::int64_t const t = d->absolute ? wholeMilliseconds(now) : wholeMilliseconds(now - d->start);

    if (d->absolute && d->lastTimestamp == 0) {
        d->lastTimestamp = t;
        return t;
    }

    std::int64_t const previous = d->lastTimestamp;
    std::int64_t const delta = t - previous;
    d->lastTimestamp = t;
    if (delta == 0 || d->targetFPS <= 0) {
        return t;
    }
    auto const cadence = d->cadences.find(d->targetFPS);
    if (cadence == d->cadences.end()) {
        return t;
    }

    std::vector<std::int64_t> const& intervals = cadence->second;
    if (d->cadencePosition >= intervals.size()) {
        d->cadencePosition = 0;
    }
    std::int64_t const due = intervals[std::size_t(d->cadencePosition)];
    ++d->cadencePosition;

    std::int64_t const gap = std::llabs(delta - due);
    if (gap == 0) {
        return t;
    }
    // One fifth of the frame period, and never more than 5 ms: anything larger is a real stall, not jitter.
    auto const tolerance = static_cast<std::int64_t>(1000.0 / d->targetFPS * 0.2);
    if (gap <= std::min<std::int64_t>(tolerance, 5)) {
        // The corrected value becomes the reference, so the next interval is measured from the cadence, and the
        // correction can never wander further than one tolerance from the clock.
        std::int64_t const corrected = t + (due - delta);
        if (corrected >= previous) {
            d->lastTimestamp = corrected;
            return corrected;
        }
    }
    return t;
}

} // namespace core::video
