#pragma once

#include "libcore/media/pixel_format.h"

namespace core::media {
class Sample;
}

namespace core::media::encoder {

// Receives what an encoder makes. Encoders call it on a thread of their own or from inside compress; see each
// encoder for which.
class Callback
{
public:
    virtual ~Callback() = default;

    // One encoded sample; the callback owns it from here on.
    virtual void onSample(core::media::Sample* sample) = 0;
    // The encoder cannot work (it could not be opened); it makes nothing from here on.
    virtual void onError() = 0;
};

// An encoder of raw samples (composed frames, mixed sound) into samples of its codec, handed to a Callback.
class IEncoder
{
public:
    virtual ~IEncoder() = default;

    virtual core::media::Codec codec() const = 0;
    // Encodes one raw sample, which stays the caller's; a null sample is ignored. The result is the encoder's own
    // (see there); callers need not look at it.
    virtual bool compress(core::media::Sample* sample) = 0;
};

} // namespace core::media::encoder
