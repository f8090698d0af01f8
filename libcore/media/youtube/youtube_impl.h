#pragma once

#include <QMutex>
#include <QSize>

#include <memory>

namespace core::media {
class Frame;
}

namespace core::media::misc::mac {
class MoviePlayer;
}

namespace core::media::youtube {

// The playing side of a web video: the player the worker chose, once it has chosen one, or the error that ended
// the choice without a player.
//
// Threads: setMoviePlayer and setFailed on the worker, every other operation on the callers' threads. The lock
// guards the player, the failure and every call into the player except popNextMovieFrame, which runs after the
// lock is released (the player guards its own queues), so a slow pull never holds up the others.
class YoutubeImpl
{
public:
    YoutubeImpl();
    ~YoutubeImpl();

    YoutubeImpl(YoutubeImpl const&) = delete;
    YoutubeImpl& operator=(YoutubeImpl const&) = delete;

    // Installs the player; the first one installed stays.
    void setMoviePlayer(std::shared_ptr<misc::mac::MoviePlayer> const& player);
    // Ends the loading without a player: the page could not be resolved or none of its streams fit.
    void setFailed(int error);

    // 0 loading, 1 failed, 2 ready.
    int state() const;
    int error() const;
    void play();
    void pause();
    bool isPaused() const;
    unsigned int duration() const;
    void setPosition(unsigned int position);
    unsigned int position() const;
    std::shared_ptr<Frame> popBufferedFrame();
    QSize frameSize() const;
    bool hasAudio() const;
    bool isAudioAvailable() const;

private:
    std::shared_ptr<misc::mac::MoviePlayer> m_player;
    mutable QMutex m_lock;
    int m_failure = 0; // the error of a loading that ended without a player; 0 while loading or with a player
};

} // namespace core::media::youtube
