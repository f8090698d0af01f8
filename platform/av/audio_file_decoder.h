#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::av {

// Error values of the media layer (core::media::Error) that the decoder reports.
namespace audio_error {
constexpr int none = 0;
constexpr int outOfMemory = 1;
constexpr int noAudioTrack = 8;
constexpr int noPath = 10;
constexpr int decodeFailed = 11;
constexpr int cannotOpen = 12;
constexpr int fileFailedToParse = 14;
constexpr int unknown = 25;
} // namespace audio_error

// An FFmpeg error code (a negative AVERROR value) as one of the values above.
int mediaErrorFromDecoderError(int code);

// One decoded block: interleaved signed 16-bit samples in the file's own rate and channel count.
struct AudioBlock
{
    std::vector<std::int16_t> samples; // frameCount x channels values; may hold more capacity
    std::uint32_t frameCount = 0;
    std::uint32_t channels = 0;
    std::uint32_t sampleRate = 0;
    // Presentation time of the first frame, from the start of the track.
    std::int64_t timeMicroseconds = 0;
};

// Decodes the first audio stream of a local file. Only the file itself is read: no network or other protocol,
// also not for files that name other files. Used by one thread at a time.
class AudioFileDecoder
{
public:
    // `path` is UTF-8. Failures land in error(): noPath for an empty path, cannotOpen when the file cannot be read
    // or its format is not recognised, noAudioTrack when it has no audio stream that can be decoded.
    explicit AudioFileDecoder(std::string const& path);
    ~AudioFileDecoder();

    AudioFileDecoder(AudioFileDecoder const&) = delete;
    AudioFileDecoder& operator=(AudioFileDecoder const&) = delete;

    int error() const;
    // Of the whole file, as its container tells it; 0 when unknown or when the file did not open. The format and
    // the duration stay known after a failure while reading.
    std::int64_t durationMicroseconds() const;
    std::uint32_t durationMs() const;
    // The title tag of the file or of its audio stream; empty when there is none.
    std::string title() const;
    // The stream's own format; 0 when the file did not open.
    std::uint32_t sampleRate() const;
    std::uint32_t channels() const;

    // The next block starts at `ms`; beyond the end nothing more is read. False after a failure, and for a file
    // that cannot seek at all.
    bool seek(std::uint32_t ms);
    // Fills `block` with the next decoded frames. False at the end of the track or on a failure; error() tells
    // which. A stream that keeps failing to decode is a failure; an odd broken packet is skipped.
    bool read(AudioBlock& block);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The duration in milliseconds (truncated) of a media file, opened only as far as needed for it; 0 when the file
// cannot be opened. A file without sound still has a duration.
std::uint32_t mediaDurationMs(std::string const& path);

} // namespace platform::av
