#pragma once

#include <memory>

namespace platform::media {
struct VideoFormatDescription;
}

namespace core::media {
class IVideoSample;
}

namespace core::media::decoder {

// Receives what a decoder produces. The reports have empty bodies, so a receiver overrides only what it uses; the
// decoded frames it must take. Decoders call it from their own threads.
class Callback
{
public:
    virtual ~Callback() = default;

    // The stream's format changed (a decoder that learns it from the stream).
    virtual void formatChanged(platform::media::VideoFormatDescription const& format) { (void)format; }
    // A frame could not be decoded: 1 when the decoder refused the bytes.
    virtual void onError(int code) { (void)code; }
    // Interleaved 32-bit float stereo samples, frames sample frames, the timestamp in milliseconds.
    virtual void audioDecoded(float const* samples, unsigned int frames, unsigned long timestamp)
    {
        (void)samples;
        (void)frames;
        (void)timestamp;
    }
    virtual void videoDecoded(std::shared_ptr<IVideoSample> const& sample) = 0;
};

} // namespace core::media::decoder
