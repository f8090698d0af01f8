#pragma once

#include <cstdint>
#include <memory>

namespace core::audio {

// A ring of interleaved float frames that remembers when its frames were produced. One producer thread writes
// blocks stamped with the millisecond time of their first frame; one consumer thread reads blocks of any size and
// learns the time of the first frame it got. A producer that runs ahead overwrites the oldest unread frames; a
// consumer that runs ahead gets silence for the missing part. All counts are frames.
class Buffer
{
public:
    Buffer(unsigned int maximumSamples, unsigned int channels, unsigned int sampleRate);
    ~Buffer();

    Buffer(Buffer const&) = delete;
    Buffer& operator=(Buffer const&) = delete;

    // Stores the last maximumSamples() of the count frames and returns how many it stored.
    unsigned int write(float const* frames, unsigned int count, long long timestamp);
    // Fills count frames of destination, with silence after the available ones, and returns how many came from the
    // buffer. timestamp, when given, receives the time of the first frame read; it is left alone when no time is
    // known.
    unsigned int read(float* destination, unsigned int count, long long* timestamp = nullptr);
    void skipSamples(unsigned int count);

    unsigned int availableSamples() const;
    // Counted since construction or the last reset, in 64 bits so that they never wrap in a running stream.
    std::uint64_t writtenSamples() const;
    std::uint64_t readedSamples() const;
    unsigned int maximumSamples() const;

    void reset();
    void resetWithNewSize(unsigned int maximumSamples);

    // Whether some written block's [start, end] meets the closed range [start, end] in milliseconds.
    bool isIntersectWithTimeRange(long long start, long long end) const;
    // Whether the closed ranges [firstStart, firstEnd] and [secondStart, secondEnd] meet.
    bool isRangesIntersect(long long firstStart, long long firstEnd, long long secondStart, long long secondEnd) const;

    // Empties the buffer and starts both counts at position, as if that many frames had gone through: the ring
    // positions follow from there. For tests of long runs.
    void restartCountsAt(std::uint64_t position);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::audio
