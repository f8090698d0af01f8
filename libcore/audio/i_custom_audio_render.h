#pragma once

namespace core::audio {

// A consumer of every block of the program mix (a broadcaster, a call), called on the audio thread. The audio core
// never owns it, hence no deletion through this interface.
class ICustomAudioRender
{
public:
    // The block of frames (882, 20 ms) of two interleaved float channels, with its time in milliseconds.
    virtual void render(float const* samples, unsigned int frames, long long timestamp) = 0;
    // Whether it wants blocks now.
    virtual bool isActive() = 0;

protected:
    ~ICustomAudioRender() = default;
};

} // namespace core::audio
