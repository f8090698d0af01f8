#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace core::misc {

// What the web-video resolver tells about one page.
struct YoutubeStreamConfig
{
    struct Stream
    {
        int32_t itag = 0; // the video service's format code: container, resolution and kind of stream
        QString url;      // direct address of the stream
    };

    int32_t duration = -1; // seconds; -1 when the answer gave none
    QString title;
    QString thumbnailUrl;
    QString description;
    std::vector<Stream> streams; // in the answer's order
};

// The resolver's answer for the page, with the proxy of the network settings when it is enabled. Throws
// std::runtime_error "Cannot parse config" when there is no usable answer, and the JSON library's exception for
// members of the wrong type.
YoutubeStreamConfig generateYoutubeStreamConfigByUrl(QString const& url);
// The same, giving up once `cancelled` is set (then "Cannot parse config", as for a failed request); the flag is
// looked at about every 50 ms while the resolver answers. A null flag is never set.
YoutubeStreamConfig generateYoutubeStreamConfigByUrl(QString const& url, std::atomic<bool> const* cancelled);

// The resolver's answer text; empty when the request failed.
std::string generateYoutubeConfigJson(QString const& url, std::atomic<bool> const* cancelled = nullptr);
// Reads an answer text; see generateYoutubeStreamConfigByUrl for what it throws.
YoutubeStreamConfig parseConfig(std::string const& text);

} // namespace core::misc
