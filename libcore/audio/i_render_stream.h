#pragma once

namespace core::audio {

// Where a capture device pushes the frames it captured, on the capture thread.
class IRenderStream
{
public:
    virtual void writeAudio(float const* samples, unsigned int frames) = 0;

protected:
    ~IRenderStream() = default;
};

} // namespace core::audio
