#pragma once

#include <cstdint>
#include <memory>

namespace core::audio::helpers {

// A first-in first-out ring of interleaved float frames with a fixed capacity, safe between one producer, one
// consumer and any number of observers. A full queue drops the newest frames that do not fit; an empty one reads
// as silence.
class Queue
{
public:
    // Throws std::invalid_argument for a capacity or a channel count of 0.
    Queue(unsigned int maximumSampleCount, unsigned int channels);
    ~Queue();

    Queue(Queue const&) = delete;
    Queue& operator=(Queue const&) = delete;

    unsigned int maximumSampleCount() const;
    unsigned int channels() const;
    unsigned int availableSampleCount() const;
    unsigned int unusedSampleCount() const;

    // Stores as many of the n frames as fit and returns how many.
    unsigned int push(float const* frames, unsigned int n);
    // Copies up to n frames to the start of frames and returns how many; when fewer are stored all n requested
    // frames are zeroed first.
    unsigned int pop(float* frames, unsigned int n);
    void clear();

    // Starts the counts of pushed and popped frames at position instead of 0, empty: the ring positions then follow
    // from there, as they would after that many frames had gone through. For tests of long runs.
    void restartCountsAt(std::uint64_t position);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::audio::helpers
