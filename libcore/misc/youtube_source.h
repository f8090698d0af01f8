#pragma once

#include <atomic>
#include <cstdint>

// The request to the web-video resolver behind a narrow object interface: the answer comes back as an object that
// the caller copies out and releases.
namespace core::misc::youtubesource {

// One answer of the resolver.
class IYoutubeStreamConfig
{
public:
    virtual ~IYoutubeStreamConfig() = default;
    // The length of the answer text plus one: room for the text and a terminating zero byte.
    virtual uint32_t bufferSize() const = 0;
    // Copies the answer text into a buffer of bufferSize() bytes and ends it with a zero byte.
    virtual void copyToBuffer(char* buffer) const = 0;
};

// Asks the resolver about the page at the address (zero-terminated UTF-8). Never null; the text is empty when the
// request failed, in which case the reason is written to the standard output. Release with
// destroyYoutubeStreamConfig.
IYoutubeStreamConfig* generateYoutubeStreamConfig(char const* url);
// The same, giving up with an empty text once `cancelled` is set (looked at about every 50 ms during the request).
// A null flag is never set.
IYoutubeStreamConfig* generateYoutubeStreamConfig(char const* url, std::atomic<bool> const* cancelled);
// A null pointer is ignored.
void destroyYoutubeStreamConfig(IYoutubeStreamConfig* config);
// The version of this interface.
int youtubeStreamConfigVersion();
// Host, port, user and password of the proxy; see curl::setProxy.
void setProxy(char const* host, char const* port, char const* user, char const* password);

} // namespace core::misc::youtubesource
