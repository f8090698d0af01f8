#pragma once

#include <cstdint>
#include <memory>

namespace core::media {

// A ring of interleaved 32-bit float frames between one writer and one reader, on the audio engine's timestamped
// ring (core::audio::Buffer). The writer may run ahead: only the newest capacity frames are kept, and the oldest
// unread ones are skipped. A reader that runs ahead gets silence for what is missing. All counts are frames;
// written minus read is what is available. Every operation takes the ring's read-write lock, so the two sides may
// be different threads.
class AudioBuffer
{
public:
    AudioBuffer(unsigned int capacity, unsigned int channels, unsigned int sampleRate);
    ~AudioBuffer();

    AudioBuffer(AudioBuffer const&) = delete;
    AudioBuffer& operator=(AudioBuffer const&) = delete;

    // The time in milliseconds of a write that has none.
    static constexpr std::int64_t untimed = -1;

    // Appends frames (frames x channels values); of a write larger than the capacity only its last capacity frames
    // are kept. timestamp is the time of the first frame, or untimed.
    void write(float const* samples, unsigned int frames, std::int64_t timestamp = untimed);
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

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media
