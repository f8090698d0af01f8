#pragma once

#include "platform/media/media_object.h"
#include "platform/media/pixel_layout.h"
#include "platform/media/sample_buffer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::av {

// Error values of the media layer (core::media::Error) that the decoder reports.
namespace media_error {
constexpr int none = 0;
constexpr int outOfMemory = 1;
constexpr int noAudioTrack = 8;
constexpr int noVideoTrack = 9;
// No address for the path: an empty path, a missing file, or a network address of a refused protocol.
constexpr int noUrl = 10;
constexpr int decodeFailed = 11;
// The input cannot be opened or read although it is there: no permission, a folder, a network failure, a
// network input that stalled past the stall limit, or an interrupted call.
constexpr int noAsset = 12;
constexpr int formatNotRecognized = 13;
constexpr int failedToParse = 14;
constexpr int decoderNotFound = 15;
} // namespace media_error

// Decodes the first video stream and the first audio stream of a local movie file or of a network stream (a
// progressive http(s) file or an HLS playlist) with FFmpeg, behind an interface that shows no FFmpeg type.
//
// What may be opened: a local file is opened as that file only ("file" protocol, also for files that name other
// files). A network address must be http or https, and so must every address it leads to (redirects, HLS
// segments and keys: the protocols "http", "https", "tls", "tcp" and "crypto"); TLS certificates are verified
// against the system's authorities, or the options' file of authorities.
//
// Pictures come out converted once into the chosen pixel layout (BGRA, NV12 or UYVY), turned upright by the quarter
// turns of the stream's display matrix; sound as interleaved signed 16-bit samples at the track's own rate and
// channel count. Times are microseconds from the start of the input (the container's start time is taken off).
//
// Threads: one thread at a time calls everything except interrupt(), which any thread may call at any time.
class MediaDecoder
{
public:
    enum class Input
    {
        LocalFile,
        Network,
    };

    // A stream whose picture is wider or taller than this is refused with noVideoTrack before any picture memory is
    // allocated, so that a hostile header cannot make the program allocate gigabytes.
    static constexpr int maxSide = 8192;

    struct Options
    {
        Input input = Input::LocalFile;
        bool video = true;
        bool audio = true;
        // Network only. "host:port" or "user:password@host:port" of an HTTP proxy; empty for none.
        std::string proxy;
        // Network only: a file of certificate authorities used in place of the system's (tests); empty for the
        // system's.
        std::string caFile;
        // Any blocking call that waits longer than this without the input moving fails with noAsset.
        std::chrono::milliseconds stallLimit{60000};
        std::chrono::milliseconds connectLimit{30000};
        // Where the pictures' pixels go; decided at opening, see setPixelFormat.
        platform::media::FourCC pixelFormat = platform::media::pixel_format::BGRA;
        // While it is set the decoder acts as interrupted. Its owner may set it from another thread while the
        // constructor is still opening the input, which interrupt() cannot reach yet.
        std::shared_ptr<std::atomic<bool>> cancel;
    };

    struct Picture
    {
        // The converted pixels in memory of their own, presentation time in microseconds (timescale 1000000).
        platform::media::Ref<platform::media::SampleBuffer> sample;
        std::int64_t timeUs = 0;
        // As the stream tells it; 0 when unknown.
        std::int64_t durationUs = 0;
    };

    struct Sound
    {
        // frameCount x channels values, interleaved.
        std::vector<std::int16_t> samples;
        std::uint32_t frameCount = 0;
        std::uint32_t channels = 0;
        std::uint32_t sampleRate = 0;
        std::int64_t timeUs = 0;
    };

    enum class Result
    {
        Picture,
        Sound,
        // The end of the input: nothing more comes until a seek. With video, an input that ends before its first
        // picture (read from the start, since opening or a seek to 0) gives Error with failedToParse instead: its
        // index promises pictures that are not there.
        End,
        // error() tells which; nothing more comes until a seek. Broken packets that the stream reads around are
        // skipped, not errors.
        Error,
    };

    // Opens the input and its streams; blocks until that is done or failed (for a network address at most the
    // connect limit plus the stall limit, and returns within 100 ms of interrupt()). Failures land in error():
    // noUrl, noAsset, formatNotRecognized, failedToParse; noVideoTrack when video is asked for and there is no
    // video stream (or it is too large), decoderNotFound when the video stream has no decoder. A missing or
    // undecodable audio stream is no failure: hasAudio() is false. With video false, noAudioTrack when there is no
    // usable audio stream.
    MediaDecoder(std::string const& address, Options const& options);
    ~MediaDecoder();

    MediaDecoder(MediaDecoder const&) = delete;
    MediaDecoder& operator=(MediaDecoder const&) = delete;

    int error() const;
    bool hasVideo() const;
    bool hasAudio() const;
    // Of the input as the container tells it; 0 when unknown (a live stream).
    std::int64_t durationUs() const;
    // The upright picture size (sides swapped for a quarter turn); 0 x 0 without video.
    int width() const;
    int height() const;
    // Quarter turns clockwise applied to the pictures: 0 to 3.
    int rotation() const;
    // The shortest time between pictures the stream promises (1 / its frame rate); 0 when unknown.
    std::int64_t minFrameDurationUs() const;
    // The video stream is H.264.
    bool isH264() const;
    std::uint32_t audioSampleRate() const;
    std::uint32_t audioChannels() const;
    // For HLS and other inputs whose streams cannot seek: false.
    bool canSeek() const;

    // One of BGRA, NV12 (4:2:0 planes Y and interleaved UV) or UYVY (packed 4:2:2); false for any other, which
    // leaves the format as it was. Pictures read after the call come in that layout.
    bool setPixelFormat(platform::media::FourCC format);

    // Positions the input so that the next picture is the one showing at `timeUs` (its start at or before the
    // time, the next picture's start after it) and the next sound starts at it, decoding from the key frame
    // before and dropping what comes earlier. false on a failure (error() tells) and for an input that cannot
    // seek; a time past the end leaves nothing more to read.
    bool seek(std::int64_t timeUs);

    // Decodes up to the next picture or block of sound; blocks for a network input.
    Result read(Picture& picture, Sound& sound);

    // Ends any blocking call of the decoder within 100 ms, from any thread, and keeps failing them (error() is
    // then noAsset) until clearInterrupt().
    void interrupt();
    void clearInterrupt();
    bool isInterrupted() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A proxy text for Options::proxy from the user's settings values; empty when the host or the port is empty.
std::string proxyText(std::string const& host, unsigned int port, std::string const& user, std::string const& password);

} // namespace platform::av
