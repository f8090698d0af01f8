/*
 * Passes interleaved float frames from a producer to a consumer through a fixed ring. Two running
 * totals describe the whole state: their difference is the fill level, and each total modulo the
 * capacity is a ring position. push() and pop() take the write lock because each advances a total,
 * while the fill queries share the read lock.
 */
#include "libcore/audio/queue.h"

#include "libcore/misc/read_write_lockers.h"

#include <QReadWriteLock>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace core::audio::helpers {

struct Queue::Impl
{
    Impl(unsigned int capacity, unsigned int channelCount)
        : maximumSampleCount(capacity), channels(channelCount), ring(new float[std::size_t(capacity) * channelCount]())
    {}

    // Positions and lengths are kept in frames, so offsets into the ring are converted to floats
    // here: 3 stereo frames are 6 floats.
    std::size_t values(std::uint64_t frames) const { return std::size_t(frames) * channels; }

    mutable QReadWriteLock lock;
    // Counts of all frames ever pushed and popped. 64 bits: with 32 they wrap after about 27 hours at 44100 Hz,
    // and since the capacity is rarely a power of two the ring position taken from them would jump.
    std::uint64_t written = 0;
    std::uint64_t read = 0;
    // Const after construction, so the getters read this and the channel count without the lock.
    unsigned int const maximumSampleCount;
    unsigned int const channels;
    std::unique_ptr<float[]> ring;
};

Queue::Queue(unsigned int maximumSampleCount, unsigned int channels)
{
    if (maximumSampleCount == 0) {
        throw std::invalid_argument("Parametr \"maximumSampleCount\" must be more then 0.");
    }
    if (channels == 0) {
        throw std::invalid_argument("Parametr \"channels\" must be more then 0.");
    }
    d = std::make_unique<Impl>(maximumSampleCount, channels);
}

Queue::~Queue() = default;

unsigned int Queue::maximumSampleCount() const
{
    return d->maximumSampleCount;
}

unsigned int Queue::channels() const
{
    return d->channels;
}

unsigned int Queue::availableSampleCount() const
{
    core::misc::ReadLocker locker(d->lock);
    return unsigned(d->written - d->read);
}

unsigned int Queue::unusedSampleCount() const
{
    core::misc::ReadLocker locker(d->lock);
    // Adding the capacity before subtracting keeps the unsigned result from passing below zero:
    // read 10, capacity 8 and written 15 leave 3 free.
    return unsigned(d->read + d->maximumSampleCount - d->written);
}

unsigned int Queue::push(float const* frames, unsigned int n)
{
    core::misc::WriteLocker locker(d->lock);
    auto const unused = unsigned(d->read + d->maximumSampleCount - d->written);
    n = std::min(n, unused);
    if (n == 0) {
        return 0;
    }
    auto const position = unsigned(d->written % d->maximumSampleCount);
    // What fits before the ring's end; the rest continues at its start. With capacity 8, written
    // 14 and n 5 the position is 6, so 2 frames go to the end and 3 to the start.
    unsigned int const first = std::min(n, d->maximumSampleCount - position);
    std::memcpy(d->ring.get() + d->values(position), frames, d->values(first) * sizeof(float));
    if (first < n) {
        std::memcpy(d->ring.get(), frames + d->values(first), d->values(n - first) * sizeof(float));
    }
    d->written += n;
    return n;
}

unsigned int Queue::pop(float* frames, unsigned int n)
{
    core::misc::WriteLocker locker(d->lock);
    auto const available = unsigned(d->written - d->read);
    if (available < n) {
        // Has to run while n is still the requested number, so that silence follows the stored
        // frames copied below.
        std::fill_n(frames, d->values(n), 0.0f);
        n = available;
    }
    if (n == 0) {
        return 0;
    }
    auto const position = unsigned(d->read % d->maximumSampleCount);
    unsigned int const first = std::min(n, d->maximumSampleCount - position);
    std::memcpy(frames, d->ring.get() + d->values(position), d->values(first) * sizeof(float));
    if (first < n) {
        std::memcpy(frames + d->values(first), d->ring.get(), d->values(n - first) * sizeof(float));
    }
    d->read += n;
    return n;
}

void Queue::clear()
{
    core::misc::WriteLocker locker(d->lock);
    // Equal totals mean empty. The old samples stay in the ring but are out of reach, as pop()
    // stops at `written`.
    d->written = 0;
    d->read = 0;
}

void Queue::restartCountsAt(std::uint64_t position)
{
    core::misc::WriteLocker locker(d->lock);
    d->written = position;
    d->read = position;
}

} // namespace core::audio::helpers
