#pragma once

// Recording sources of the sound server. Every capture stream of the process runs on one thread, the capture
// thread, which lives while any stream does, and over one server connection that the streams share, and the thread
// wakes once for the fragments of all streams rather than once per stream (see CaptureFormat::fragmentFrames). A stream
// that fails or is refused ends alone, never touching another stream or the process-wide device connection; only the
// shared connection itself failing (no server, the server gone, the connection refused) ends every stream on it, and
// the next stream then connects anew. The capture thread only waits for the server: nothing it does blocks on another
// thread, and it allocates nothing per block.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>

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
    // How many frames the server hands over at a time: the fewer wake-ups, the less the capture costs, and a
    // consumer that takes the sound in blocks gains nothing from pieces smaller than its block. 0 asks for 10 ms.
    // The capture thread lets the fragments of all streams gather for half the shortest fragment among them before
    // it waits on the server again, so that it wakes for the fragments of all streams together: a fragment may reach
    // the listener up to half a fragment's time after the server sent it. While a consumer reads once per shortest
    // fragment (see noteCaptureRead), the thread wakes just before each read instead.
    unsigned int fragmentFrames = 0;
};

// Which source a stream records: by the server's name, by the description users see (the first source, not the
// monitor of a sink, whose description is exactly that), or the monitor of the default sink (what the output
// plays). The stream looks the description and the default up itself, on the shared connection, when it connects.
struct CaptureSource
{
    enum class Kind
    {
        Name,
        Description,
        DefaultSinkMonitor,
    };
    Kind kind = Kind::Name;
    std::string text;

    static CaptureSource named(std::string name) { return {Kind::Name, std::move(name)}; }
    static CaptureSource described(std::string description) { return {Kind::Description, std::move(description)}; }
    static CaptureSource defaultSinkMonitor() { return {Kind::DefaultSinkMonitor, {}}; }
};

// Why a capture stream ended. The values are those the capture devices of the engine report.
enum CaptureError : int
{
    NoSuchSource = 7,   // the server has no source of that name
    AccessRefused = 24, // the server refused the connection or the stream
    StreamFailed = 25,  // no server, or the stream or the server failed, also in the middle of a capture
};

// What a stream tells its owner, on the capture thread. No call overlaps another; none runs any more once the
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

// The consumer of the captured sound (the engine's mixer, which reads every microphone in one go, once per block)
// takes its blocks now; from any thread, lock-free. While such reads come about once per shortest fragment, the
// capture thread wakes once per read, a quarter of the period before it, and hands over what every stream brought
// since the last one: what arrives in that last quarter reaches the read after. Without reads for two periods it
// goes back to waking as the fragments come.
void noteCaptureRead() noexcept;

class CaptureStream
{
public:
    // Starts connecting at once and returns without waiting; the outcome arrives through the listener. The server
    // resamples and converts to the requested format. A source that goes away fails the stream rather than moving
    // it to another one. A source looked up by description or as the default's monitor that is not there, also
    // when no server answers, fails with NoSuchSource. Throws std::invalid_argument for an unsupported format or an
    // empty source name (by name or description), std::runtime_error when the capture thread cannot be had.
    CaptureStream(std::string source, CaptureFormat const& format, CaptureListener listener);
    CaptureStream(CaptureSource source, CaptureFormat const& format, CaptureListener listener);
    // A stream that looks its source up like any other and then, rather than recording it, fails with `error`
    // (NoSuchSource when the source is not there): for an owner that cannot take the source's sound but reports
    // a missing source first, from the capture thread like every outcome.
    static std::unique_ptr<CaptureStream> refused(CaptureSource source, int error, CaptureListener listener);
    // Stops the stream; once it returns no listener call runs any more. The capture thread ends with the last
    // stream. Never destroy a stream from inside one of the listener's calls.
    ~CaptureStream();

    CaptureStream(CaptureStream const&) = delete;
    CaptureStream& operator=(CaptureStream const&) = delete;

    // The name, or the description, the stream was given; empty for the default's monitor.
    std::string const& source() const;
    CaptureFormat format() const;

private:
    struct Impl;
    explicit CaptureStream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace platform::audio
