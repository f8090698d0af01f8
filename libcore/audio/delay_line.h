#pragma once

#include <memory>

namespace core::audio::helpers {

// A pure delay of a fixed number of milliseconds: the output is the input of delayFrames() frames before, silence
// at first. Belongs to the one thread that processes its stream.
class Delay
{
public:
    Delay(unsigned int milliseconds, unsigned int rate, unsigned int channels);
    ~Delay();

    Delay(Delay const&) = delete;
    Delay& operator=(Delay const&) = delete;

    unsigned int delayFrames() const { return m_delayFrames; }

    // destination may be source.
    void process(float* destination, float const* source, unsigned int frames);

private:
    unsigned int m_delayFrames;
    unsigned int m_channels;
    // The last delayFrames frames of input as a ring; m_position is the oldest of them.
    std::unique_ptr<float[]> m_history;
    unsigned int m_position = 0;
};

} // namespace core::audio::helpers
