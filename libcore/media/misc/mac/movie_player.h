#pragma once

#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

namespace core::video {
class ICore;
}

namespace core::media {
class Frame;
}

namespace core::media::misc::mac {

// Plays one stream address (a progressive http(s) movie or an HLS playlist ending in ".m3u8") in real time and
// hands out movie frames: a decoded picture with its start and end time in milliseconds, together with the stereo
// sound (2 channels, 44100 Hz) that plays during it. The player plays nothing itself; the caller pulls frames with
// popNextMovieFrame at its own pace.
//
// Use: construct, poll isLoading() until it is false (or error() is set right after construction), check error(),
// play(), then call popNextMovieFrame() regularly. Nothing is handed out until 10 pictures and, for a stream with
// sound that is not HLS, 400 ms of sound are buffered, after play and after every seek.
//
// Threads: construct, control and destroy the player from one thread at a time; popNextMovieFrame and the
// accessors may be called from any thread. The player runs a reading thread and a timer thread of its own (and,
// on a GPU core, receives pictures on the render task thread); none of them runs any code of the player after the
// destructor returned. The thread that calls play() needs no event loop.
class MoviePlayer : public QObject
{
public:
    // Starts opening `url` at `position` (ms); never throws, failures land in error(). `core` may be null (CPU
    // pictures); channels and sampleRate must be 2 and 44100.
    MoviePlayer(QString url, unsigned position, core::video::ICore* core, unsigned channels, unsigned sampleRate);
    ~MoviePlayer() override;

    MoviePlayer(MoviePlayer const&) = delete;
    MoviePlayer& operator=(MoviePlayer const&) = delete;

    // 0, or the media error value (core::media::Error numbering).
    int error() const;
    // The address given; empty when opening failed at once.
    QString url() const;
    // True until the stream is ready or has failed.
    bool isLoading() const;
    // The stream has a sound track whose sound reaches the frames.
    bool isAudioAvailable() const;

    void play();
    // Stops the clock; the picture showing at the pause is still handed out, ending at the pause time.
    void pause();
    bool isPaused() const;

    // Milliseconds; 0 until ready.
    unsigned duration() const;
    // 0 x 0 until ready.
    QSize frameSize() const;
    // Milliseconds: the end time of the last picture handed out.
    unsigned position() const;
    void setPosition(unsigned position);

    // The next frame, owned by the caller, or null when none is ready.
    core::media::Frame* popNextMovieFrame();

    // Takes the picture due at the clock's time; called by the timer thread.
    void onFrameTimerTick();

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace core::media::misc::mac
