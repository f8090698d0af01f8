#pragma once

#include "libcore/media/decoder/i_decoder.h"

#include <memory>

namespace core::media::decoder {

class Callback;

// Decodes an H.264 elementary stream in Annex B form (four-byte start codes) unit by unit: the parameter sets come
// from the stream itself and a changed pair rebuilds the decoding session, reported through formatChanged. The
// slices of one picture are decoded together, in one call of the session: FFmpeg's slice-by-slice mode finishes a
// picture after its first slice and conceals the rest. A picture normally ends with its buffer; once a stream is
// seen to spread a picture's slices over several buffers (a network stream that hands over unit by unit), each
// picture is decoded when the next one begins, one picture later, and the first such picture is damaged. A
// picture still being gathered at destruction is dropped. Pictures come out as BGRA core::media::ImageSample frames
// bound to the decoded buffers. Failures are reported through onError and decoding goes on with the next unit:
//   1 a unit of a type it does not handle (SEI, delimiters, ...) or bytes without a start code,
//   2 parameter sets that do not make a valid format, 4 the session could not be made,
//   5 a slice before the decoder was configured, 6 the decoder refused a slice.
// Bad data or a broken decoder drops the format and the session, so that the next pair of parameter sets
// configures it afresh.
//
// Thread rules: decompress and the destructor run on one thread at a time (an AsyncDecoder worker, or a camera's
// capture thread); frames and reports reach the callback on that thread, from inside decompress. No lock.
class H264Decoder : public IDecoder
{
public:
    explicit H264Decoder(Callback* callback);
    ~H264Decoder() override;

    H264Decoder(H264Decoder const&) = delete;
    H264Decoder& operator=(H264Decoder const&) = delete;

    Codec codec() const override { return Codec::H264; }
    // The timestamp (milliseconds) becomes the presentation time of the pictures the buffer's slices start.
    void decompress(unsigned char const* data, unsigned int size, unsigned long timestamp) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::decoder
