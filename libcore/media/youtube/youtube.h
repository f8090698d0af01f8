#pragma once

#include "libcore/media/youtube/youtube_quality.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace core::video {
class ICore;
}

namespace core::media {
class Frame;
}

namespace core::media::misc::mac {
class MoviePlayer;
}

namespace core::media::youtube {

class YoutubeImpl;

// Resolves the page through the resolver service and opens, in the order of format tags for the quality, the
// first stream a movie player can play. Blocks the calling thread until a player is ready or every stream failed;
// returns the ready player, the last one that failed when all did, or empty when the page could not be resolved,
// no stream carried a tag of the order, or `cancelled` was set (checked while the resolver answers and every
// 50 ms while a player opens).
std::shared_ptr<misc::mac::MoviePlayer> createYoutube(QString const& url, YoutubeQuality quality,
                                                      core::video::ICore* core, std::atomic<bool> const& cancelled);

// A web video, given by the address of its page, played through the movie player of its best fitting stream.
// Resolving and opening run on a worker thread that the constructor starts; until the worker has installed a
// player the object reports loading and every playback call does nothing. A page that cannot be resolved, or
// has no stream to play, ends as failed with error 12 (core::media::Error::InvalidSourceMedia).
//
// Threads: construct and destroy on one thread; every other operation may be called from any thread, also while
// the worker installs the player (the impl's lock makes that one step). The destructor tells the worker to give
// up and joins it; the worker checks at least every 50 ms, so destruction returns promptly.
class Youtube
{
public:
    Youtube(QString const& url, YoutubeQuality quality, core::video::ICore* core);
    ~Youtube();

    Youtube(Youtube const&) = delete;
    Youtube& operator=(Youtube const&) = delete;

    // 0 loading, 1 failed, 2 ready.
    int state() const;
    // 0, or the media error value.
    int error() const;
    void play();
    void pause();
    bool isPaused() const;
    // Milliseconds.
    unsigned int duration() const;
    void setPosition(unsigned int position);
    unsigned int position() const;
    // The next frame, empty when none is ready or the player failed.
    std::shared_ptr<Frame> popBufferedFrame();
    // Invalid (-1 x -1) until a player is installed.
    QSize frameSize() const;
    bool hasAudio() const;

private:
    std::unique_ptr<YoutubeImpl> m_impl;
    std::thread m_worker;
    std::atomic<bool> m_cancelled{false};
};

} // namespace core::media::youtube
