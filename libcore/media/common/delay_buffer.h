#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::media::common {

// A play-out buffer that smooths network jitter: it collects samples until they span the buffer time (or until
// the ready count of them has come), then hands each out when its start time is due on a clock anchored at the
// first one played. A reader that falls behind catches up by skipping to the newest due sample; a stream that
// jumps ahead by more than the buffer time makes the buffer collect again. Push and pop may come from different
// threads.
class DelayBuffer
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // A ready count above a non-zero maximal count is lowered to it. A maximal count of 0 means no limit; otherwise
    // a push is refused while the buffer holds more than that many samples.
    DelayBuffer(std::uint64_t bufferTimeMs, std::uint64_t readyCount, std::uint64_t maxCount);
    ~DelayBuffer();

    DelayBuffer(DelayBuffer const&) = delete;
    DelayBuffer& operator=(DelayBuffer const&) = delete;

    // Sorted pushes keep the buffer in start-time order (equal times in arrival order); others append.
    void push(std::shared_ptr<IVideoSample> const& sample, bool sorted);
    // The newest sample that is due, dropping the older due ones; empty when nothing is due or the buffer is not
    // ready. Samples with start time 0 have no time and pass straight through.
    std::shared_ptr<IVideoSample> pop();
    std::shared_ptr<IVideoSample> front() const;
    std::uint64_t size() const;
    void clear();
    bool isReady() const;

    // The monotonic clock of play-out; replaceable so that play-out can be driven without waiting.
    void setClock(Clock clock);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::common
