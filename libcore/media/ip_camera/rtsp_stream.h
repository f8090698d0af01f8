#pragma once

#include "libcore/media/ip_camera/stream.h"

#include <QString>

#include <memory>
#include <string>

namespace core::media::ip_camera {

// An IP camera's RTSP stream. The constructor starts the stream's thread, which connects, sets up the preferred
// video stream (H.264, else JPEG) and sound (G.711 mu-law, else AAC), plays, and hands every encoded unit to the
// callback until the stream is destroyed; destruction sends TEARDOWN and joins the thread within about a second,
// also in the middle of a request or while the server is silent.
//
// With use-TCP the media come interleaved on the RTSP connection, and over UDP when the server refuses TCP (461);
// without it over UDP, and once over TCP when nothing arrives within 10 s of `initialized`. Keep-alive requests are
// the RTSP library's own, at half the session time-out the server gives.
//
// Threads: the callback is called on the stream's thread only, with no lock of this class held. The owner's thread
// constructs, reads `error` (an atomic) and destroys. The only lock guards the stop flag's wait; it is never held
// across network I/O or the join.
class RtspStream : public IStream
{
public:
    // `login` and `password` are used only when both are non-empty.
    RtspStream(std::string const& url, Callback* callback, std::string const& login, std::string const& password,
               bool useTcp);
    RtspStream(QString const& url, Callback* callback, std::string const& login, std::string const& password,
               bool useTcp);
    ~RtspStream() override;
    RtspStream(RtspStream const&) = delete;
    RtspStream& operator=(RtspStream const&) = delete;

    StreamType type() const override;
    std::string url() const override;
    Error error() const override;

    // The RTSP library's full protocol trace in the log (module "ip-cam"), for streams started afterwards;
    // credentials are masked in it as in every line of the stream.
    static void setProtocolTrace(bool on);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::ip_camera
