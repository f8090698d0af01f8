#pragma once

#include "libcore/media/ip_camera/stream.h"

#include <chrono>
#include <memory>
#include <string>

namespace core::media::ip_camera {

// An IP camera's Motion-JPEG stream: one HTTP GET whose multipart body carries a JPEG picture per part, read on a
// thread of its own through libcurl and cut into pictures by HttpStreamParser. The first response's headers give
// the boundary; a 200 response that shows none fails the stream (InvalidUrl) rather than leaving it silent. While
// the server answers 200 and closes, the transfer is repeated, but never sooner than kMinTransferInterval after
// the previous one began, so a camera that closes at once is not hammered. The first data reports `initialized`
// (JPEG, no audio) once; reconnections report nothing new. 401 fails with Unauthorized, every other status (0 when
// no answer came) with InvalidUrl, once; the thread then ends.
//
// Threads: the transfer thread runs libcurl, its callbacks, the parser and every call into the callback. The owner
// constructs, reads `error` and destroys. Destruction sets the atomic stop flag and wakes the transfer's wait
// (curl_multi_wakeup), so it returns at once also while the server sends nothing, then joins the thread. The
// mutex guards the error only and is never held across I/O or a callback.
class HttpStream : public IStream
{
public:
    static constexpr std::chrono::milliseconds kMinTransferInterval{1000};

    // Credentials are used only when both are non-empty.
    HttpStream(std::string const& url, Callback* callback, std::string const& login = {},
               std::string const& password = {});
    ~HttpStream() override;
    HttpStream(HttpStream const&) = delete;
    HttpStream& operator=(HttpStream const&) = delete;

    StreamType type() const override;
    std::string url() const override;
    Error error() const override;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// The address with any user and password replaced by "***", for the log.
std::string maskedUrlForLog(std::string const& url);

} // namespace core::media::ip_camera
