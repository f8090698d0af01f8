#pragma once

#include "libcore/audio/buffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace core::media {

// A ring of interleaved 32-bit float frames between one writer and one reader, on the audio engine's timestamped
// ring (core::audio::Buffer). The writer may run ahead: only the newest capacity frames are kept, and the oldest
// unread ones are skipped. A reader that runs ahead gets silence for what is missing. All counts are frames;
// written minus read is what is available. Every operation takes the ring's read-write lock, so the two sides may
// be different threads. Timed writes leave a record of when their frames were captured (see timeRanges); the
// counters are 64-bit, so a stream running for days keeps its ring positions.
class AudioBuffer
{
public:
    AudioBuffer(unsigned int capacity, unsigned int channels, unsigned int sampleRate);
    ~AudioBuffer();

    AudioBuffer(AudioBuffer const&) = delete;
    AudioBuffer& operator=(AudioBuffer const&) = delete;

    // The time in milliseconds of a write that has none.
    static constexpr std::int64_t untimed = -1;

    // When the frames of the ring were captured: {start ms, end ms, frames}.
    using TimeRange = core::audio::Buffer::TimeRange;

    // Appends frames (frames x channels values) and returns how many it stored; of a write larger than the capacity
    // only its last capacity frames are kept. timestamp is the time of the first frame, or untimed, which adds no
    // time range. A buffer of capacity 0 stores nothing.
    unsigned int write(float const* samples, unsigned int frames, std::int64_t timestamp = untimed);
    // Fills frames frames of destination and returns how many came from the ring; when fewer are available the
    // whole request is silence first and only the available frames are copied into its start.
    unsigned int read(float* destination, unsigned int frames);
    // Drops up to count unread frames, at most all of them.
    void skipSamples(unsigned int count);

    unsigned int availableFrames() const;
    std::uint64_t writtenFrames() const;
    std::uint64_t readFrames() const;
    unsigned int capacity() const;
    unsigned int channels() const;
    unsigned int sampleRate() const;

    // The time ranges of the timed writes that still hold unread frames, oldest first: the first one starts at the
    // oldest unread frame and counts the unread frames it still covers. With nothing unread, the newest alone, its
    // frames 0.
    std::vector<TimeRange> timeRanges() const;
    // Drops the ranges of frames already read and moves the oldest one left to the oldest unread frame; write, read
    // and skipSamples do it themselves. Ranges that together cover fewer frames than are unread (untimed frames
    // among them) are left as they are.
    void removeIrrelevantTimestamps();

    // Empties the buffer and starts both counters at position, as if that many frames had gone through. For tests
    // of long runs.
    void restartCountsAt(std::uint64_t position);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media
