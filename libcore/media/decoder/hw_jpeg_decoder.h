#pragma once

#include <chrono>
#include <memory>

namespace core::media {
class CMSampleBufferWrapper;
}

namespace core::media::decoder {

class Callback;

// Decodes the motion JPEG frames of a camera with TurboJPEG on a worker thread of its own, into 32-bit frames
// (core::media::ImageSample, ARGB32: bytes B G R A) handed to the callback's videoDecoded from that thread.
// Decoding keeps up with the camera or falls behind: only a couple of frames wait, and when another arrives the
// oldest waiting one is dropped, so the picture stays current instead of lagging. Frames that cannot be decoded
// go to onError with 1 and are logged under "jpeg_decoder".
class HwJpegDecoder
{
public:
    // keepNativeLayout says whether the OpenGL pipeline takes the frames; TurboJPEG output is always BGRA here,
    // which every pipeline takes.
    HwJpegDecoder(Callback* callback, bool keepNativeLayout);
    // Waits for the frame being decoded; waiting frames are dropped. No callback runs once it has returned.
    ~HwJpegDecoder();

    HwJpegDecoder(HwJpegDecoder const&) = delete;
    HwJpegDecoder& operator=(HwJpegDecoder const&) = delete;

    // Queues one JPEG sample (a block buffer or a pixel buffer holding the JPEG bytes) and returns at once. The
    // decoded frame carries the sample's timestamps, shifted by timestamp when it is not 0.
    void decompress(std::shared_ptr<CMSampleBufferWrapper> const& sample, std::chrono::milliseconds timestamp);

    // The largest number of frames that wait for decoding.
    static constexpr int maximalPendingFrames = 2;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::decoder
