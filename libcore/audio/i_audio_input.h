#pragma once

namespace core::audio {

// An extra input mixed into every block of the program mix, such as the remote side of a call. The audio core
// reads it but never owns it, hence no deletion through this interface.
class IAudioInput
{
public:
    // Whether the input has sound now.
    virtual bool hasAudio() = 0;
    // Fills the buffer with that many frames of two interleaved float channels.
    virtual void readAudio(float* buffer, unsigned int frames) = 0;

protected:
    ~IAudioInput() = default;
};

} // namespace core::audio
