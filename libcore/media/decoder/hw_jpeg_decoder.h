#pragma once

#include "libcore/media/decoder/i_decoder.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace core::media {
class CMSampleBufferWrapper;
}

namespace platform::media {
class PixelBufferPool;
}

namespace core::media::decoder {

class Callback;

// Decodes JPEG pictures (motion JPEG of IP cameras and USB cameras) with TurboJPEG on a decoding thread of its
// own, which stands for the platform's decompression session and hands every frame to the callback's
// videoDecoded. This platform has no hardware JPEG decoder, so the session is a software one from the start.
//
// The output layout is fixed by the first picture: BGRA frames (core::media::ImageSample) without
// keepNativeLayout; with it, the picture's own layout where the render back-end converts it, as
// core::media::RawFrameSample: 4:2:0 pictures in 'y420' (I420 planes), 4:2:2 pictures in '2vuy' (UYVY), anything
// else (grey, 4:4:4, ...) in BGRA all the same. Frames are bound to the decoded pixel buffers, which come from a
// pool of the pictures' size and layout, so that a steady camera allocates no frame memory. Decoding keeps up
// with the source or falls behind: only maximalPendingFrames frames wait, and when another arrives the oldest
// waiting one is dropped, so the picture stays current instead of lagging.
//
// Reports: onError(4) when the session cannot be made, onError(1) for a picture that does not decode (logged
// under "jpeg_decoder"); bytes that are no JPEG at all make no sample and are not reported.
//
// Thread rules: decompress may be called from several threads; a caller lock guards the layout decision, the
// header parser and the session, and is taken before the queue lock, never the reverse. Decoding and the callback
// run on the decoding thread with no lock held.
class HwJpegDecoder : public IDecoder
{
public:
    HwJpegDecoder(Callback* callback, bool keepNativeLayout);
    // Waits for the frame being decoded; waiting frames are dropped. No callback runs once it has returned.
    ~HwJpegDecoder() override;

    HwJpegDecoder(HwJpegDecoder const&) = delete;
    HwJpegDecoder& operator=(HwJpegDecoder const&) = delete;

    Codec codec() const override { return Codec::JPEG; }
    // One JPEG picture in a buffer from malloc, which the decoder takes over and frees, also when it fails. The
    // timestamp is not used: frames decoded from bytes carry no time (0).
    void decompress(unsigned char const* data, unsigned int size, unsigned long timestamp) override;
    bool takesBufferOwnership() const override { return true; }

    // Queues one JPEG sample of a camera (a block buffer or a pixel buffer holding the JPEG bytes) and returns at
    // once. The decoded frame carries the sample's timestamps, shifted by timestamp when it is not 0.
    void decompress(std::shared_ptr<CMSampleBufferWrapper> const& sample, std::chrono::milliseconds timestamp);

    // The pool of the last picture that decoded, whose buffers the frames hold; null until a picture decoded.
    std::shared_ptr<platform::media::PixelBufferPool> framePool() const;

    // The platform pixel format of the frames; 0 until the first picture fixed it.
    std::uint32_t outputPixelFormat() const;

    // The largest number of frames that wait for decoding.
    static constexpr int maximalPendingFrames = 2;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::decoder
