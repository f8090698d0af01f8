#pragma once

#include "core/media/recorder/dictionary.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>

namespace core::media::recorder {

// The error value for a file operation that failed with the errno `systemError`: DiskFull (ENOSPC, EDQUOT),
// MaximumFileSizeReached (EFBIG), NoWritePermission (EACCES, EPERM, EROFS), OutputFolderMissing (ENOENT, ENOTDIR),
// InvalidOutputFilePath (ENAMETOOLONG, EISDIR), and `otherwise` for any other errno and for 0.
Error errorForFileFailure(int systemError, Error otherwise);

// Writes one QuickTime movie: H.264 from 32-bit frames and, when the settings enable it, AAC from interleaved float
// samples. The file is written in fragments as it goes, so what was written before a crash stays playable; after a
// failed write the file ends at its last whole fragment and plays clean to its end (a file without one is removed).
// A writer never replaces a file: a file at the path gives error 19 and is left as it is.
//
// Used by one thread at a time (the movie back end's writer thread). Failures are logged with lines that begin
// "Recorder Error: ".
class Writer
{
public:
    // Opens the file and starts the movie; never throws, error() tells how it went.
    Writer(QString const& fileName, Dictionary const& settings);
    // Finishes the movie unless it failed or was canceled; the file is complete when this returns.
    ~Writer();

    Writer(Writer const&) = delete;
    Writer& operator=(Writer const&) = delete;

    // A core::media::Error value: 0 while healthy, 19 when the file exists, 10 for a path that cannot name a file,
    // the cause from errorForFileFailure when the file cannot be created or written, 25 when an encoder cannot
    // start or fails.
    std::int32_t error() const;
    bool isCanceled() const;
    // Stops writing; the movie is not finished and what was written stays on disk.
    void cancel();
    // Finishes the movie now, as the destructor would, so that a failure at the end is seen: error() afterwards.
    // Nothing can be written after it.
    void finish();

    bool canWriteNextVideoFrame() const;
    bool canWriteNextAudioFrame() const;

    // `bytes` holds height rows of the settings' stride (calculateStride of the input format and width). The first
    // frame must have time 0 (std::invalid_argument); a failed or canceled writer throws std::runtime_error. A frame
    // that cannot be written sets error() instead of throwing.
    void writeVideoFrame(unsigned char const* bytes, std::chrono::milliseconds const& timestamp);
    // `frames` sample frames of the settings' channel count; their time follows from the samples written before.
    // Throws std::runtime_error when audio is off, the writer failed or it was canceled.
    void writeAudioFrame(float const* samples, unsigned int frames);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::recorder
