#pragma once

#include "libcore/media/pixel_format.h"

namespace core::media::decoder {

// One decoder of one codec: compressed buffers in, frames or sound out through its callback.
class IDecoder
{
public:
    virtual ~IDecoder() = default;

    virtual Codec codec() const = 0;
    // Decodes one buffer; the timestamp is in milliseconds.
    virtual void decompress(unsigned char const* data, unsigned int size, unsigned long timestamp) = 0;
    // True when decompress keeps the buffer: it must then come from malloc, and the decoder frees it, also when it
    // cannot decode it.
    virtual bool takesBufferOwnership() const { return false; }
};

} // namespace core::media::decoder
