#pragma once

#include "libcore/media/video_call/reply_timer.h"

#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>

namespace core::audio {
class ICore;
}
namespace core::network::web::api {
class Client;
}
namespace core::network::web_socket {
class IChannelProvider;
}
namespace core::video {
class ICore;
}

struct PocketStageVideoFrame;

namespace core::media {
class ImageSample;
}

namespace core::media::video_call {

class ISink;

// Joins one call to the engine's picture and sound. While it exists the hub is registered with the video core as
// a custom renderer (the composed program picture goes to the peer, at most 30 fps and 1280 x 720) and with the
// audio core as a renderer (the program sound goes to the peer with the peer's own voice taken out again) and as
// an input (the peer's voice is mixed into the program, unless playout is muted). The peer's pictures become
// engine samples for the sinks: CPU images from a pool of 8, and on a GPU interface textures from a pool of 8
// converted on the render task thread; a picture that finds no free sample is dropped. The session's state and
// status code go to the sinks.
//
// The owner calls disconnect() before deleting the hub. UI thread, except what the engines and the transport call.
class Hub
{
public:
    // All four must outlive the hub; api and the cores may be null in tests of parts that do not need them. The
    // session's wait for the peer's Ready runs on replyTimers (empty: a QTimer).
    Hub(core::network::web::api::Client* api, core::video::ICore* videoCore, core::audio::ICore* audioCore,
        core::network::web_socket::IChannelProvider* provider, ReplyTimerFactory replyTimers = {});
    virtual ~Hub();

    Hub(Hub const&) = delete;
    Hub& operator=(Hub const&) = delete;

    // A new sink hears the current state at once and, while the call is connected, gets the latest picture.
    void addSink(ISink* sink);
    void removeSink(ISink* sink);
    bool isNoSinks() const;

    bool callUser(QString userId);
    bool acceptIncomingCallFromUser(QString userId, QString channelId);
    // Leaves both cores and stops sending, then tears the call down; nothing reaches the engines' callbacks after.
    void disconnect();

    // Drops the peer's sound from here on: silent locally and in the program, and nothing is taken out of what the
    // peer is sent.
    void mutePlayout(bool muted);
    // The size of the peer's first picture; (-1, -1) before.
    QSize videoFrameSize() const;

    QRectF croppedRect() const;
    void setCroppedRect(QRectF const& rect);
    static QRectF defaultCroppedRect();

    // Writes one of the peer's pictures into image, resized to the picture's size in premultiplied ARGB32. false,
    // with image untouched, when the picture is to be dropped: a format other than 32-bit BGRA (0) or I420 (1), a
    // side below 1 or over 8192, or fewer bytes than the size needs (I420's chroma planes are (w + 1) / 2 by
    // (h + 1) / 2). Any thread.
    static bool convertFrame(PocketStageVideoFrame const& frame, ImageSample& image);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::video_call
