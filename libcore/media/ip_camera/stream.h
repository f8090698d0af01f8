#pragma once

#include "libcore/media/pixel_format.h"
#include "libcore/media/stream_state.h"

#include <QString>

#include <cstdint>
#include <string>

namespace core::media::ip_camera {

// What the IP-camera source asks the connector for, filled from the camera's settings entry.
struct Description
{
    // The entry's name; hubs are shared under it.
    QString name;
    QString url;
    // How long the clients hold frames back.
    int bufferTimeMs = 1000;
    // Empty unless the entry asks for authorisation.
    QString login;
    QString password;
    // RTSP media interleaved on the control connection.
    bool useTcp = false;
};

enum class StreamType : int
{
    Invalid = 0,
    Rtsp = 1,
    Http = 2,
};

enum class Error : int
{
    Unknown = 0,
    // RTSP DESCRIBE refused with a code other than 401; an HTTP transfer ended with a code other than 200 and 401.
    InvalidUrl = 1,
    // RTSP DESCRIBE or the HTTP server answered 401.
    Unauthorized = 2,
    // The SDP description yields no media session.
    InvalidSdpDesc = 3,
    // No video subsession could be set up.
    NoSupportedCodecs = 4,
    // RTSP PLAY failed.
    FailedToStartPlaying = 5,
};

// The name the hub logs a value under; "Unknown" for everything outside 1 to 5.
char const* errorLogName(Error error);

// "http://" gives Http, "rtsp://" Rtsp, anything else Invalid. Case-sensitive, so HTTPS and capitalised schemes are
// Invalid.
StreamType streamTypeFromUrl(QString const& url);

// A camera's network stream, owned by its hub. Destroying it stops it and joins its thread, after which it calls
// its callback no more.
class IStream
{
public:
    virtual ~IStream() = default;
    virtual StreamType type() const = 0;
    virtual std::string url() const = 0;
    // The last error; safe from the owner's thread while the stream runs.
    virtual Error error() const = 0;
};

// Receives a stream's events, on the stream's thread.
class Callback
{
public:
    virtual ~Callback() = default;
    // The stream gave up.
    virtual void failed(Error error) = 0;
    // The stream knows its codecs (Unknown for none) and is about to deliver data.
    virtual void initialized(Codec video, Codec audio) = 0;
    // One encoded unit: an H.264 access unit with its start code, a whole JPEG picture, or a block of audio
    // payload. The bytes are valid only during the call.
    virtual void frameReceived(Codec codec, unsigned char const* data, std::uint32_t size, std::uint64_t timestampMs) = 0;
};

} // namespace core::media::ip_camera
