#pragma once

#include "platform/media/media_time.h"
#include "platform/media/pixel_layout.h"
#include "platform/media/sample_buffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::media {
class PixelBuffer;
}

// H.264 decoding for the cameras: a stream format read from the stream's own parameter sets, and a decompression
// session that turns length-prefixed slices into 32-bit pixel buffers. FFmpeg's decoder does the work; nothing of
// it shows here.
namespace platform::codec {

// What a format or a session call came to.
enum class DecoderStatus
{
    Ok = 0,
    // The parameter sets do not describe a stream: wrong unit types, cut short, values out of range, a picture
    // parameter set that names another sequence parameter set.
    InvalidParameterSets,
    // A stream this decoder cannot take (a profile or chroma layout it has no decoder for).
    Unsupported,
    // A null or empty argument, or a call to a session that was invalidated.
    InvalidArgument,
    // The bytes of a picture are damaged; the decoder may need the next key frame.
    BadData,
    // The decoder failed in itself; it is not to be fed further.
    Malfunction,
    OutOfMemory,
};

// For messages, e.g. "bad data".
std::string decoderStatusText(DecoderStatus status);

// The stream format given by one sequence and one picture parameter set (NAL units with their header byte and no
// start code). Immutable and safe to share between threads once made.
class H264FormatDescription
{
public:
    // Reads the picture size from the sequence parameter set and checks that the picture parameter set belongs to
    // it. nalLengthSize is the length field before each unit of the samples (1, 2 or 4 bytes). Null with the
    // reason in status on failure.
    static std::shared_ptr<H264FormatDescription const> create(std::uint8_t const* sps, std::size_t spsSize,
                                                               std::uint8_t const* pps, std::size_t ppsSize,
                                                               int nalLengthSize, DecoderStatus* status);

    ~H264FormatDescription();

    int width() const;
    int height() const;
    int profile() const;
    int level() const;
    int nalLengthSize() const;
    std::vector<std::uint8_t> const& sequenceParameterSet() const;
    std::vector<std::uint8_t> const& pictureParameterSet() const;
    // The parameter sets as an 'avcC' decoder configuration record.
    std::vector<std::uint8_t> configurationRecord() const;
    // The description that sample buffers of this stream carry: subtype 'avc1' and the picture size.
    media::VideoFormatDescription videoFormat() const;

    // Two formats are the same when their parameter sets and length fields are the same, byte for byte.
    bool equals(H264FormatDescription const& other) const;

    H264FormatDescription(H264FormatDescription const&) = delete;
    H264FormatDescription& operator=(H264FormatDescription const&) = delete;

private:
    struct Impl;
    explicit H264FormatDescription(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

// What the session tells of one output.
struct DecodeInfo
{
    // The picture was decoded but is not delivered (the decoder gave up on it).
    bool frameDropped = false;
};

// Decodes the slices of one stream format. The session is used by one thread at a time; pictures are handed to
// the output on the thread that calls decodeFrame, from inside that call, in presentation order. A picture
// whose slices came in several calls is handed over once its last slice is decoded, or, where the stream
// reorders pictures, once the pictures before it in presentation order are out.
class H264DecompressionSession
{
public:
    // status Ok with a picture (a BGRA pixel buffer, retained by the session for the call only: the receiver
    // retains it to keep it), its presentation time and duration (either may be invalid); or a status that is
    // not Ok and no picture.
    using Output = std::function<void(DecoderStatus status, DecodeInfo info, media::PixelBuffer* image,
                                      media::MediaTime presentationTime, media::MediaTime duration)>;

    // Pictures come out in outputPixelFormat; only BGRA is offered. preferHardware is a wish, never a
    // requirement: this platform decodes in software. Null with the reason in status on failure.
    static std::unique_ptr<H264DecompressionSession> create(std::shared_ptr<H264FormatDescription const> format,
                                                            media::FourCC outputPixelFormat, bool preferHardware,
                                                            Output output, DecoderStatus* status);
    ~H264DecompressionSession();

    H264DecompressionSession(H264DecompressionSession const&) = delete;
    H264DecompressionSession& operator=(H264DecompressionSession const&) = delete;

    std::shared_ptr<H264FormatDescription const> const& format() const;

    // One sample buffer of subtype 'avc1' whose block buffer holds NAL units, each behind a length field of the
    // format's size; its presentation time goes with the pictures it completes. BadData when the decoder refused
    // the bytes, Malfunction when it broke down.
    DecoderStatus decodeFrame(media::SampleBuffer const& sample);

    // Hands out what the decoder still holds back (pictures waiting for reordering), then stops; later calls of
    // decodeFrame answer InvalidArgument.
    void finishDelayedFrames();
    // Stops without handing anything out.
    void invalidate();

private:
    struct Impl;
    explicit H264DecompressionSession(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace platform::codec
