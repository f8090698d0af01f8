#pragma once

#include <memory>

namespace core::audio::helpers {

// A fixed-length window over the most recent frames of a signal: new frames go in at the end and the oldest drop
// out at the start. Zero when made. Belongs to the one thread that processes its stream; never allocates after
// construction.
class Buffer
{
public:
    Buffer(unsigned int frames, unsigned int channels);
    ~Buffer();

    Buffer(Buffer const&) = delete;
    Buffer& operator=(Buffer const&) = delete;

    unsigned int sampleCount() const { return m_frames; }
    unsigned int channels() const { return m_channels; }
    float* samples() { return m_samples.get(); }
    float const* samples() const { return m_samples.get(); }

    // Shifts the window by n frames and copies the n frames of source into its end; with n at least the window's
    // length the window becomes the last sampleCount() frames of source.
    void pushAndShift(float const* source, unsigned int n);
    // The same with n frames that all hold value.
    void pushAndShift(float value, unsigned int n);

private:
    // Moves the contents n frames toward the start and returns where the n free frames at the end begin.
    float* shift(unsigned int n);

    unsigned int m_frames;
    unsigned int m_channels;
    std::unique_ptr<float[]> m_samples;
};

} // namespace core::audio::helpers
