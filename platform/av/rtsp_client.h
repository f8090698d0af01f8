#pragma once

// One RTSP session with a camera over FFmpeg's RTSP client, in the steps a camera stream takes: open (OPTIONS,
// DESCRIBE and SETUP of every stream of the description), choose the streams to keep, PLAY, then read encoded
// units until told to stop. Closing sends TEARDOWN.
//
// Threads: one object is used by one thread at a time (its stream thread); `stopRequested` is called on that
// thread from inside FFmpeg's waits, so stopping from another thread only needs a flag that the function reads.
// FFmpeg's messages for this session (the protocol trace included) go to the given sink, on the same thread,
// with the address's user info, every "Authorization:" value and the given secrets masked; FFmpeg's messages of
// other threads go on as before (errors only, to the program's warning output). No lock is held by this class.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::av {

class RtspClient
{
public:
    enum class Transport
    {
        // RTP interleaved on the RTSP connection.
        Tcp,
        Udp,
    };

    enum class Codec
    {
        None,
        H264,
        Jpeg,
        Pcmu,
        Pcma,
        Aac,
        Other,
    };

    enum class Outcome
    {
        Ok,
        // DESCRIBE (or OPTIONS) answered 401, also after the answer to the server's challenge.
        Unauthorized,
        // Refused with another status, not an RTSP answer at all, or no connection.
        Refused,
        // DESCRIBE answered 200, but its description gives no stream.
        BadDescription,
        // SETUP over TCP answered 461 (unsupported transport).
        TransportRefused,
        // SETUP refused otherwise.
        SetupRefused,
        // PLAY refused.
        PlayRefused,
        // Stopped, or no answer in time: nothing to report.
        NoAnswer,
    };

    // How much of FFmpeg's messages reaches the sink.
    enum class LogLevel
    {
        Error = 0,
        Warning = 1,
        Info = 2,
        Debug = 3,
        // The protocol trace: every request and every line of every answer.
        Trace = 4,
    };

    struct Track
    {
        int index = -1;
        Codec codec = Codec::None;
        bool video = false;
        // The RTP payload format's name, as the description gives it ("H264", "JPEG", "PCMU", ...).
        std::string name;
    };

    // One encoded unit: an H.264 access unit in Annex B form (4-byte start codes), a whole JPEG picture, or one
    // block of sound payload. `data` is valid only during the call it is passed to.
    struct Unit
    {
        int track = -1;
        Codec codec = Codec::None;
        unsigned char const* data = nullptr;
        std::uint32_t size = 0;
        // Play time from the stream's start.
        std::uint64_t timestampMs = 0;
    };

    enum class ReadEnd
    {
        Stopped,
        // The connection ended or failed.
        Ended,
        // No unit came before the given deadline.
        Silent,
    };

    using LogSink = std::function<void(LogLevel level, std::string const& line)>;

    struct Options
    {
        // rtsp://[user:password@]host[:port]/path, the user info percent-encoded.
        std::string url;
        Transport transport = Transport::Tcp;
        std::string userAgent;
        // Texts that never reach the sink (a password, also in its encoded form).
        std::vector<std::string> secrets;
        LogSink log;
        LogLevel logLevel = LogLevel::Info;
        // Polled about every 100 ms while FFmpeg waits for the network.
        std::function<bool()> stopRequested;
    };

    explicit RtspClient(Options options);
    // Sends TEARDOWN when a session was set up (waiting at most 300 ms for the socket) and frees the session.
    ~RtspClient();
    RtspClient(RtspClient const&) = delete;
    RtspClient& operator=(RtspClient const&) = delete;

    // OPTIONS, DESCRIBE, SETUP of every stream. The status line of the last answer is in lastStatus.
    Outcome open();
    std::vector<Track> const& tracks() const;
    // The streams kept; the others' packets are dropped (-1 for none).
    void choose(int videoTrack, int audioTrack);
    // PLAY of the whole session.
    Outcome play();
    // Delivers units until stopped, the connection ends, or (with a deadline) no unit has come by then. An H.264
    // track's parameter sets from the description come first, once per client, with timestamp 0.
    ReadEnd read(std::function<void(Unit const&)> const& onUnit,
                 std::chrono::steady_clock::time_point silenceDeadline = std::chrono::steady_clock::time_point::max());
    // Whether any unit has been delivered.
    bool received() const;

    // The status code and text of the last answer to `method` ("DESCRIBE", "SETUP", "PLAY"); 0 and empty when
    // none came.
    int lastStatus(std::string const& method) const;
    std::string lastReason(std::string const& method) const;

    // Masks credentials in a line of text: URL user info, "Authorization:" values and the secrets.
    static std::string mask(std::string line, std::vector<std::string> const& secrets);
    // Percent-encodes the user info part of an address (RFC 3986 unreserved characters stay).
    static std::string encodeUserInfo(std::string const& text);

    // Opaque; public only so that FFmpeg's message route of the session's thread can name it.
    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace platform::av
