#include "libcore/audio/buffer.h"

#include "libcore/audio/helpers.h"
#include "libcore/misc/read_write_lockers.h"

#include <QReadWriteLock>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace core::audio {

struct Buffer::Impl
{
    Impl(unsigned int capacity, unsigned int channelCount, unsigned int rate)
        : maximumSamples(capacity), channels(channelCount), sampleRate(rate)
    {
        allocate();
        // Room, made once, for the records of a reader a whole second of 20 ms blocks behind.
        timestamps.reserve(64);
    }

    void allocate()
    {
        std::size_t const values = std::size_t(maximumSamples) * channels;
        storage.reset(values != 0 ? new float[values] : nullptr);
    }

    std::size_t offset(std::uint64_t frames) const { return std::size_t(frames) * channels; }

    long long milliseconds(std::uint64_t frames) const
    {
        // 64-bit arithmetic: a block of more than about 97 seconds would overflow a 32-bit product.
        return sampleRate != 0 ? (long long)(frames * 1000 / sampleRate) : 0;
    }

    // Copies the block into the ring (with its record when timestamp is given); the caller holds the lock for
    // writing.
    unsigned int store(float const* frames, unsigned int count, long long const* timestamp);

    void clearCounts()
    {
        written = 0;
        read = 0;
        timestamps.clear();
    }

    // See Buffer::removeIrrelevantTimestamps; the caller holds the lock for writing.
    void removeIrrelevantTimestamps()
    {
        if (timestamps.empty()) {
            return;
        }
        std::uint64_t remaining = written - read;
        for (auto it = timestamps.end(); it != timestamps.begin();) {
            --it;
            if (it->frames >= remaining) {
                it->start += milliseconds(it->frames - remaining);
                it->frames = unsigned(remaining);
                timestamps.erase(timestamps.begin(), it);
                return;
            }
            remaining -= it->frames;
        }
    }

    mutable QReadWriteLock lock;
    // 64 bits: with 32 they wrap after about 27 hours at 44100 Hz, and since the capacity is rarely a power of two
    // the ring position taken from them would then jump.
    std::uint64_t written = 0;
    std::uint64_t read = 0;
    unsigned int maximumSamples;
    unsigned int const channels;
    unsigned int const sampleRate;
    std::unique_ptr<float[]> storage;
    // A vector, not a deque: the records of a stream are few, and the vector keeps its room when the oldest are
    // dropped, where a deque allocates a block every few dozen writes. So a running stream allocates nothing.
    std::vector<TimeRange> timestamps;
};

Buffer::Buffer(unsigned int maximumSamples, unsigned int channels, unsigned int sampleRate)
    : d(std::make_unique<Impl>(maximumSamples, channels, sampleRate))
{}

Buffer::~Buffer() = default;

unsigned int Buffer::write(float const* frames, unsigned int count, long long timestamp)
{
    core::misc::WriteLocker locker(d->lock);
    return d->store(frames, count, &timestamp);
}

unsigned int Buffer::writeUntimed(float const* frames, unsigned int count)
{
    core::misc::WriteLocker locker(d->lock);
    return d->store(frames, count, nullptr);
}

unsigned int Buffer::Impl::store(float const* frames, unsigned int count, long long const* timestamp)
{
    if (maximumSamples == 0 || channels == 0) {
        // No storage to hold anything until the owner gives the buffer a size.
        return 0;
    }
    // The record keeps the block as it was given, also when only its end fits.
    if (timestamp) {
        timestamps.push_back({*timestamp, *timestamp + milliseconds(count), count});
    }
    if (count > maximumSamples) {
        frames += offset(count - maximumSamples);
        count = maximumSamples;
    }
    auto const position = unsigned(written % maximumSamples);
    unsigned int const first = std::min(count, maximumSamples - position);
    helpers::copy(storage.get() + offset(position), frames, first, channels);
    helpers::copy(storage.get(), frames + offset(first), count - first, channels);
    written += count;
    if (written > read + maximumSamples) {
        read = written - maximumSamples;
    }
    removeIrrelevantTimestamps();
    return count;
}

unsigned int Buffer::read(float* destination, unsigned int count, long long* timestamp)
{
    core::misc::WriteLocker locker(d->lock);
    auto const available = unsigned(d->written - d->read);
    if (available < count) {
        helpers::zero(destination, count, d->channels);
        count = available;
    }
    if (count != 0) {
        auto const position = unsigned(d->read % d->maximumSamples);
        unsigned int const first = std::min(count, d->maximumSamples - position);
        helpers::copy(destination, d->storage.get() + d->offset(position), first, d->channels);
        helpers::copy(destination + d->offset(first), d->storage.get(), count - first, d->channels);
        d->read += count;
    }
    if (timestamp && !d->timestamps.empty()) {
        *timestamp = d->timestamps.front().start;
    }
    d->removeIrrelevantTimestamps();
    return count;
}

void Buffer::skipSamples(unsigned int count)
{
    core::misc::WriteLocker locker(d->lock);
    d->read += std::min<std::uint64_t>(count, d->written - d->read);
    d->removeIrrelevantTimestamps();
}

unsigned int Buffer::availableSamples() const
{
    core::misc::ReadLocker locker(d->lock);
    return unsigned(d->written - d->read);
}

std::uint64_t Buffer::writtenSamples() const
{
    core::misc::ReadLocker locker(d->lock);
    return d->written;
}

std::uint64_t Buffer::readedSamples() const
{
    core::misc::ReadLocker locker(d->lock);
    return d->read;
}

unsigned int Buffer::maximumSamples() const
{
    core::misc::ReadLocker locker(d->lock);
    return d->maximumSamples;
}

std::vector<Buffer::TimeRange> Buffer::timeRanges() const
{
    core::misc::ReadLocker locker(d->lock);
    return d->timestamps;
}

void Buffer::removeIrrelevantTimestamps()
{
    core::misc::WriteLocker locker(d->lock);
    d->removeIrrelevantTimestamps();
}

void Buffer::reset()
{
    core::misc::WriteLocker locker(d->lock);
    d->clearCounts();
}

void Buffer::resetWithNewSize(unsigned int maximumSamples)
{
    core::misc::WriteLocker locker(d->lock);
    d->clearCounts();
    d->maximumSamples = maximumSamples;
    d->allocate();
}

bool Buffer::isIntersectWithTimeRange(long long start, long long end) const
{
    core::misc::ReadLocker locker(d->lock);
    return std::any_of(d->timestamps.begin(), d->timestamps.end(), [&](TimeRange const& record) {
        return isRangesIntersect(record.start, record.end, start, end);
    });
}

bool Buffer::isRangesIntersect(long long firstStart, long long firstEnd, long long secondStart,
                               long long secondEnd) const
{
    return secondEnd >= firstStart && firstEnd >= secondStart;
}

void Buffer::restartCountsAt(std::uint64_t position)
{
    core::misc::WriteLocker locker(d->lock);
    d->clearCounts();
    d->written = position;
    d->read = position;
}

} // namespace core::audio
