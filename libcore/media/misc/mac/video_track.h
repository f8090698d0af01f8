#pragma once

#include <QSize>
#include <QString>

#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::video {
class ICore;
}

namespace core::media::misc::mac {

class VideoReader;

// The pictures of one file, decoded ahead on a thread of its own (and converted on the render task thread when the
// core is GPU-accelerated). Every seek replaces the reading thread and drops what was buffered; until the new one
// has opened the file the track is "creating".
//
// Threads and locks: all operations may be called from any thread. The track lock guards the fields and the
// current reader and is held while calls are forwarded to it (track lock before the reader's lock). A replaced
// reader is stopped and joined after the track lock has been released, so a reading thread that is reporting to
// the track never waits on a seek that waits on it.
class VideoTrack
{
public:
    // Opens at `position` (ms) in the background. core may be null (CPU pictures).
    VideoTrack(QString const& path, unsigned int position, core::video::ICore* core);
    // Adopts a reader that is already open: its path, position and pixel format are taken, and the first reading
    // thread reads from it. Later seeks open new readers on the path.
    VideoTrack(std::shared_ptr<VideoReader> reader, core::video::ICore* core);
    ~VideoTrack();

    VideoTrack(VideoTrack const&) = delete;
    VideoTrack& operator=(VideoTrack const&) = delete;

    // A media error value (core::media::Error); 0 while nothing failed.
    int error() const;
    // Milliseconds; 0 until the track is created.
    unsigned int duration() const;
    // The upright picture size; -1 x -1 until the track is created.
    QSize frameSize() const;

    // Not created and no error.
    bool isCreating() const;
    bool isCreated() const;

    // Milliseconds: the end of the last picture popped (the seek position before the first); the duration once
    // the last picture has been popped.
    unsigned int position() const;
    // Milliseconds: the end of the newest decoded picture.
    unsigned int bufferedPosition() const;
    // 10 pictures are decoded ahead.
    bool isBufferFull() const;
    // The next picture in time order, or empty; never waits for decoding.
    std::shared_ptr<IVideoSample> popNextSample();

    // Milliseconds. Returns at once (the old reading thread is joined, without the track lock); the track is
    // creating again until the file is open at the new position.
    void setPosition(unsigned int position);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::misc::mac
