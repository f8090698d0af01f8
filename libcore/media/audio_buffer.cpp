/*
 * Wraps the core::audio::Buffer held in Impl, adding null and zero checks to write and read and
 * choosing between timed and untimed writes. What the ring calls samples are frames here, so
 * counts pass through unconverted.
 */
#include "libcore/media/audio_buffer.h"

#include "libcore/audio/buffer.h"

namespace core::media {

struct AudioBuffer::Impl
{
    Impl(unsigned int capacity, unsigned int channelCount, unsigned int rate)
        : ring(capacity, channelCount, rate), channels(channelCount), sampleRate(rate)
    {}

    core::audio::Buffer ring;
    // Fixed at construction, so channels() and sampleRate() need no lock on either thread.
    unsigned int const channels;
    unsigned int const sampleRate;
};

AudioBuffer::AudioBuffer(unsigned int capacity, unsigned int channels, unsigned int sampleRate)
    : d(std::make_unique<Impl>(capacity, channels, sampleRate))
{}

AudioBuffer::~AudioBuffer() = default;

unsigned int AudioBuffer::write(float const* samples, unsigned int frames, std::int64_t timestamp)
{
    // A null source is not taken as silence: nothing reaches the ring and its counters stay put.
    if (!samples || frames == 0) {
        return 0;
    }
    if (timestamp == untimed) {
        return d->ring.writeUntimed(samples, frames);
    }
    return d->ring.write(samples, frames, timestamp);
}

unsigned int AudioBuffer::read(float* destination, unsigned int frames)
{
    if (!destination || frames == 0) {
        return 0;
    }
    return d->ring.read(destination, frames);
}

void AudioBuffer::skipSamples(unsigned int count)
{
    d->ring.skipSamples(count);
}

unsigned int AudioBuffer::availableFrames() const
{
    // A separate ring call from the two counters below, so while the other side runs, their
    // difference may not match this value.
    return d->ring.availableSamples();
}

std::uint64_t AudioBuffer::writtenFrames() const
{
    return d->ring.writtenSamples();
}

std::uint64_t AudioBuffer::readFrames() const
{
    return d->ring.readedSamples();
}

unsigned int AudioBuffer::capacity() const
{
    return d->ring.maximumSamples();
}

unsigned int AudioBuffer::channels() const
{
    return d->channels;
}

unsigned int AudioBuffer::sampleRate() const
{
    return d->sampleRate;
}

std::vector<AudioBuffer::TimeRange> AudioBuffer::timeRanges() const
{
    return d->ring.timeRanges();
}

void AudioBuffer::removeIrrelevantTimestamps()
{
    d->ring.removeIrrelevantTimestamps();
}

void AudioBuffer::restartCountsAt(std::uint64_t position)
{
    // After a restart at 1000, both counters read 1000 and no frames are available.
    d->ring.restartCountsAt(position);
}

} // namespace core::media
