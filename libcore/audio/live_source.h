#pragma once

namespace core::audio {

// Where the audio engine reads the live scene's sound from, once per audio buffer on the audio thread: the live
// mix and the preview mix, each interleaved stereo of 2 x frames values, written (not added) by the source. When
// the preview shows the live scene the preview is a copy of the live mix.
class LiveSource
{
public:
    virtual ~LiveSource() = default;

    virtual void readAudio(float* live, float* preview, unsigned int frames) = 0;
};

} // namespace core::audio
