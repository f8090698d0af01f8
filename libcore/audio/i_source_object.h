#pragma once

namespace core::audio {

// What kind of thing an audio-bearing object is, for the mixer and the object controller.
class ISourceObject
{
public:
    // The values of sourceType().
    enum Type : int
    {
        Microphone = 0,
        VideoLayer = 1,
        AudioPlayer = 2,
    };

    virtual ~ISourceObject() = default;

    // 0 a microphone, 1 a video layer, 2 the playlist player.
    virtual int sourceType() const = 0;
};

} // namespace core::audio
