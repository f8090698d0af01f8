#pragma once

#include <QSize>
#include <QString>

#include <memory>

namespace core::media {
class Frame;
}

namespace core::media::misc::mac {
class FileImpl;
}

namespace core::video {
class ICore;
}

namespace core::media::movie {

// A local movie file opened for buffered playback. Everything is forwarded to the file's tracks, which decode
// ahead on threads of their own. Threads: any; see FileImpl.
class Movie
{
public:
    Movie(core::video::ICore* core, QString const& path);
    ~Movie();

    Movie(Movie const&) = delete;
    Movie& operator=(Movie const&) = delete;

    // What state() returns.
    enum State : int
    {
        Loading = 0,
        Failed = 1,
        Ready = 2,
    };

    int state() const;
    // The video track's media error (core::media::Error), 0 when none.
    int error() const;
    // Fewer pictures are queued than the video keeps ahead, short of its end.
    bool isBuffering() const;
    // Milliseconds.
    unsigned int duration() const;
    void setPosition(unsigned int position);
    unsigned int position() const;
    // Milliseconds: how far both the pictures and the sound are decoded.
    unsigned int bufferedPosition() const;
    // The next picture with the stereo 44,100 Hz sound that plays during it; empty when none is ready.
    std::shared_ptr<Frame> popBufferedFrame();
    QSize frameSize() const;
    bool hasAudio() const;

private:
    std::unique_ptr<misc::mac::FileImpl> d;
};

} // namespace core::media::movie
