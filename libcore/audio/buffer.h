#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace core::audio {

// A ring of interleaved float frames that remembers when its frames were produced. One producer thread writes
// blocks stamped with the millisecond time of their first frame; one consumer thread reads blocks of any size and
// learns the time of the first frame it got. A producer that runs ahead overwrites the oldest unread frames; a
// consumer that runs ahead gets silence for the missing part. All counts are frames.
class Buffer
{
public:
    // A written block: its first frame was produced at start (milliseconds), its end is start plus the block's
    // duration as written; frames is how many of its frames are still unread once it is the oldest record.
    struct TimeRange
    {
        long long start;
        long long end;
        unsigned int frames;
    };

    Buffer(unsigned int maximumSamples, unsigned int channels, unsigned int sampleRate);
    ~Buffer();

    Buffer(Buffer const&) = delete;
    Buffer& operator=(Buffer const&) = delete;

    // Stores the last maximumSamples() of the count frames and returns how many it stored.
    unsigned int write(float const* frames, unsigned int count, long long timestamp);
    // The same for a block whose time is not known: it adds no record, so the records then cover fewer frames than
    // are unread and are left as they are until the reader has passed the untimed frames.
    unsigned int writeUntimed(float const* frames, unsigned int count);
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
    // The records of the blocks that still hold unread frames, oldest first (with nothing unread, the newest record
    // alone, its frames 0 and its start just after its last frame).
    std::vector<TimeRange> timeRanges() const;
    // Drops the records of frames already consumed and moves the oldest remaining record's start to the time of the
    // oldest unread frame. write, read and skipSamples do it themselves; records that cover fewer frames than are
    // unread are left as they are.
    void removeIrrelevantTimestamps();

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
