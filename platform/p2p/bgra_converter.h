#pragma once

// Decoded pictures to packed 32-bit BGRA, the form the transport hands its handlers, written straight into the
// caller's buffer by GStreamer's converter, which is made once for each input format.

#include <gst/video/video.h>

#include <cstdint>

namespace platform::p2p {

class BgraConverter
{
public:
    BgraConverter() = default;
    ~BgraConverter();
    BgraConverter(BgraConverter const&) = delete;
    BgraConverter& operator=(BgraConverter const&) = delete;

    // Writes the mapped picture as its width x height in BGRA, rows width x 4 bytes apart, to target, which holds
    // at least that many bytes; false when it cannot be converted (nothing written then).
    bool convert(GstVideoFrame* input, uint8_t* target);

private:
    bool prepare(GstVideoInfo const& info);

    GstVideoConverter* converter_ = nullptr;
    GstVideoInfo from_{};
    GstVideoInfo to_{};
};

} // namespace platform::p2p
