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

    // The stream's format changed (the H.264 decoder, which learns it from the stream's parameter sets): subtype
    // 'avc1' and the picture size.
    virtual void formatChanged(platform::media::VideoFormatDescription const& format) { (void)format; }
    // Something could not be decoded; the decoder goes on with what comes next. 1: a unit the H.264 decoder does
    // not handle or bytes without a start code, or a picture the JPEG decoder refused; 2: H.264 parameter sets
    // that make no valid format; 4: no decoding session could be made; 5: an H.264 picture before the parameter
    // sets; 6: an H.264 picture the decoder refused.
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
