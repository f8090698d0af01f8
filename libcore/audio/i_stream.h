#pragma once

namespace core::audio {

// What the mixer pulls sound from, on its own thread.
class IStream
{
public:
    virtual ~IStream() = default;

    // Fills the buffer with that many frames of two interleaved float channels at 44100 Hz; 0 frames write nothing.
    virtual void readAudio(float* buffer, unsigned int frames) = 0;
};

} // namespace core::audio
