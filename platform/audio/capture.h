#pragma once

// Recording one source of the sound server. Each stream has a connection and a thread of its own, so a stream that
// fails or a server that goes away never touches another stream or the process-wide device connection.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace platform::audio {

enum class SampleFormat
{
    S16LE,
    Float32LE,
};

struct CaptureFormat
{
    SampleFormat sampleFormat = SampleFormat::Float32LE;
    unsigned int channels = 2;
    unsigned int rate = 44100;
};

// Why a capture stream ended. The values are those the capture devices of the engine report.
enum CaptureError : int
{
    NoSuchSource = 7,   // the server has no source of that name
    AccessRefused = 24, // the server refused the connection or the stream
    StreamFailed = 25,  // no server, or the stream or the server failed, also in the middle of a capture
};

// What a stream tells its owner, on the stream's thread. No call overlaps another; none runs any more once the
// stream's destructor has returned.
struct CaptureListener
{
    // The server accepted the stream; data follows.
    std::function<void()> started;
    // Interleaved frames in the requested format, valid for the call only.
    std::function<void(char const* data, std::size_t size)> data;
    // Called at most once; nothing follows it.
    std::function<void(int error)> failed;
};

// 16-bit signed or 32-bit float little-endian samples, 1 or 2 channels, 8000 to 384000 Hz.
bool isSupportedCaptureFormat(CaptureFormat const& format);

class CaptureStream
{
public:
    // Starts connecting at once and returns without waiting; the outcome arrives through the listener. The server
    // resamples and converts to the requested format. A source that goes away fails the stream rather than moving
    // it to another one. Throws std::invalid_argument for an unsupported format or an empty source name.
    CaptureStream(std::string source, CaptureFormat const& format, CaptureListener listener);
    // Stops the stream and its thread.
    ~CaptureStream();

    CaptureStream(CaptureStream const&) = delete;
    CaptureStream& operator=(CaptureStream const&) = delete;

    std::string const& source() const;
    CaptureFormat format() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::audio
