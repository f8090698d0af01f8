#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform::av {

// What a movie file holds: H.264 (High profile, a key frame at least every 30 frames) from BGRA frames, converted
// with the BT.601 matrix in video range and tagged so, and, optionally, AAC-LC from interleaved float sound; both
// from the encoders of platform/codec.
struct MovieSettings
{
    int width = 640;
    int height = 480;
    // Bits per second.
    std::int64_t videoBitRate = 3000000;
    bool audio = true;
    int sampleRate = 44100;
    int channels = 2;
    // Bits per second, used when audioQuality is 0.
    std::int64_t audioBitRate = 128000;
    // A variable bit rate of this quality (0.1 to 2, 1 is the encoder's usual) in place of the bit rate; 0 for none.
    double audioQuality = 0.0;
};

// Writes one QuickTime movie through FFmpeg's "mov" muxer in fragments (one starting at each key frame, and at
// least every half second), each written to the file as soon as it is complete: a process that dies leaves a file
// that plays up to about the last fragment. A write that fails (a full disk, say) leaves the file cut back to the
// end of its last whole fragment, so that it plays without a damaged piece at its end; a file that holds no whole
// fragment then is removed. The file is created only when nothing exists at the path. Video time is given per frame
// in milliseconds; sound time is the count of its samples. Used by one thread at a time.
class MovieWriter
{
public:
    enum class Status
    {
        Ok,
        // Something exists at the path; it was not touched.
        FileExists,
        // The path is empty or names no file.
        BadPath,
        // The file could not be created, an encoder could not start, or a write failed.
        Failed,
    };

    // Creates the file and writes the movie's header. On failure status() says why, errorText() tells more, and a
    // file that this object created but could not start is removed again.
    MovieWriter(std::string const& path, MovieSettings const& settings);
    // Closes the file; finish() first to complete the movie.
    ~MovieWriter();

    MovieWriter(MovieWriter const&) = delete;
    MovieWriter& operator=(MovieWriter const&) = delete;

    Status status() const;
    std::string const& errorText() const;
    // The errno of the file operation that failed (creating, writing, seeking: ENOSPC, EACCES, ENOENT...); 0 while
    // healthy and when the failure was not the file's (an encoder, the settings).
    int systemError() const;

    // One frame of height rows, `stride` bytes apart, in byte order B, G, R, A. A time not after the one before is
    // moved just past it. False, with status() Failed, when it could not be encoded or written.
    bool writeVideo(std::uint8_t const* bgra, int stride, std::int64_t timeMs);
    // `frames` sample frames of the settings' channels, interleaved. False, with status() Failed, on a failure.
    bool writeAudio(float const* samples, std::uint32_t frames);
    // Drains the encoders and writes the movie's end; the file is then closed. False on a failure (what was written
    // before stays on disk). Nothing more can be written afterwards.
    bool finish();

    // Sound sample frames taken so far.
    std::uint64_t audioFramesWritten() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::av
