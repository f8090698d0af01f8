/*
 * Releases samples at the pace of their start times, measured against a clock. A push fills the
 * list and, while the buffer is still collecting, checks whether enough has come; pop hands out
 * nothing until then, and afterwards compares start times with the time elapsed since an anchor.
 * The first timed sample popped sets that anchor, a pair of clock reading and start time, and a
 * jump in the stream moves it. One mutex guards the list, the anchor and the clock.
 */
#include "libcore/media/common/delay_buffer.h"

#include "libcore/media/i_video_sample.h"

#include <iterator>
#include <limits>
#include <list>
#include <mutex>

namespace core::media::common {

struct DelayBuffer::Impl
{
    std::uint64_t const bufferTimeMs;
    std::uint64_t readyCount;
    std::uint64_t const maxCount;
    bool ready = false;
    // A standard mutex: push and pop run on different threads, and the race detector sees only standard
    // synchronisation.
    mutable std::recursive_mutex lock;
    std::list<std::shared_ptr<IVideoSample>> samples;
    // False until a timed sample is popped; clockAnchor and anchorTimestamp carry no meaning
    // before that.
    bool anchored = false;
    std::chrono::steady_clock::time_point clockAnchor;
    std::int64_t anchorTimestamp = 0;
    Clock clock = [] { return std::chrono::steady_clock::now(); };

    Impl(std::uint64_t bufferTimeMs, std::uint64_t readyCount, std::uint64_t maxCount)
        : bufferTimeMs(bufferTimeMs), readyCount(readyCount), maxCount(maxCount)
    {
        if (maxCount != 0 && maxCount < readyCount) {
            this->readyCount = maxCount;
        }
    }

    // The buffer time as a signed count; a time beyond the signed range is never reached.
    std::int64_t bufferTime() const
    {
        return bufferTimeMs > std::uint64_t(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : std::int64_t(bufferTimeMs);
    }

    // Only ever raises the flag: once ready, the buffer stays so, even when it runs empty, until
    // clear() or a jump found by pop().
    void checkReady()
    {
        if (samples.size() >= readyCount) {
            ready = true;
            return;
        }
        std::int64_t first = 0;
        std::int64_t last = 0;
        bool found = false;
        for (auto const& sample : samples) {
            std::int64_t const start = sample->startTime().count();
            // A start of 0 means no time, and counting it would stretch the span: starts of 0,
            // 1000 and 1060 span 60 ms, not 1060.
            if (start == 0) {
                continue;
            }
            if (!found) {
                first = start;
                found = true;
            }
            last = start;
        }
        std::int64_t const span = found ? last - first : 0;
        if (span >= bufferTime()) {
            ready = true;
        }
    }
};

DelayBuffer::DelayBuffer(std::uint64_t bufferTimeMs, std::uint64_t readyCount, std::uint64_t maxCount)
    : d(std::make_unique<Impl>(bufferTimeMs, readyCount, maxCount))
{}

DelayBuffer::~DelayBuffer() = default;

void DelayBuffer::push(std::shared_ptr<IVideoSample> const& sample, bool sorted)
{
    if (!sample) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    // Tested before the insertion, so with a maximum of 3 a push onto 3 samples still goes in, and
    // one onto 4 is dropped silently.
    if (d->maxCount != 0 && d->samples.size() > d->maxCount) {
        return;
    }
    if (!sorted) {
        d->samples.push_back(sample);
    } else {
        std::int64_t const start = sample->startTime().count();
        auto position = d->samples.end();
        // Walks back from the end to the first sample that is not later: 20 pushed onto 10, 20, 30
        // lands just before 30.
        while (position != d->samples.begin() && (*std::prev(position))->startTime().count() > start) {
            --position;
        }
        d->samples.insert(position, sample);
    }
    if (!d->ready) {
        d->checkReady();
    }
}

std::shared_ptr<IVideoSample> DelayBuffer::pop()
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    if (!d->ready || d->samples.empty()) {
        return {};
    }
    std::shared_ptr<IVideoSample> const first = d->samples.front();
    std::int64_t const firstStart = first->startTime().count();
    if (firstStart == 0) {
        d->samples.pop_front();
        return first;
    }
    auto const now = d->clock();
    if (!d->anchored) {
        d->anchored = true;
        d->clockAnchor = now;
        d->anchorTimestamp = firstStart;
        d->samples.pop_front();
        return first;
    }
    std::int64_t const elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - d->clockAnchor).count();
    std::size_t dueCount = 0;
    for (auto const& sample : d->samples) {
        std::int64_t const start = sample->startTime().count();
        // Milliseconds left until the sample is due. With an anchor of 1000 and 40 ms elapsed,
        // starts of 1020, 1040 and 1080 give -20, 0 and 40: 1040 is returned, 1020 is dropped and
        // 1080 stays.
        std::int64_t const due = start - d->anchorTimestamp - elapsed;
        if (dueCount == 0 && due > d->bufferTime()) {
            // The stream jumped ahead of the clock: start over from this sample once the buffer has refilled.
            d->clockAnchor = now;
            d->anchorTimestamp = start;
            // The sample stays in the list and the anchor stays set, so it is due as soon as a
            // later push makes the buffer ready.
            d->ready = false;
            break;
        }
        if (due > 0) {
            break;
        }
        ++dueCount;
    }
    std::shared_ptr<IVideoSample> newest;
    for (; dueCount > 0; --dueCount) {
        newest = d->samples.front();
        d->samples.pop_front();
    }
    return newest;
}

std::shared_ptr<IVideoSample> DelayBuffer::front() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->samples.empty() ? std::shared_ptr<IVideoSample>() : d->samples.front();
}

std::uint64_t DelayBuffer::size() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->samples.size();
}

void DelayBuffer::clear()
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    d->samples.clear();
    d->ready = false;
    // The next timed sample popped sets a fresh anchor; the limits and the clock are kept.
    d->anchored = false;
    d->clockAnchor = {};
    d->anchorTimestamp = 0;
}

bool DelayBuffer::isReady() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->ready;
}

void DelayBuffer::setClock(Clock clock)
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    // An empty function restores the steady clock, so pop() can call the clock unchecked.
    d->clock = clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); });
}

} // namespace core::media::common
