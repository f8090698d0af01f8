#pragma once

#include <QSize>
#include <QString>

#include <memory>
#include <thread>

namespace core::media {
class IVideoSample;
}

namespace core::video {
class ICore;
}

namespace core::media::misc::mac {

class VideoReader;

// What an AsyncVideoReader tells its owner; called on the reading thread (onBufferUpdated on the GPU path also on
// the render task thread), with none of the reader's locks held.
class AsyncVideoReaderCallback
{
public:
    virtual ~AsyncVideoReaderCallback() = default;

    virtual void onTrackStarted() = 0;
    virtual void onTrackError() = 0;
    virtual void onBufferUpdated() {}
};

// Runs a VideoReader on a thread of its own and keeps up to 10 decoded pictures queued for popNextSample(). When
// the core's UI context is GPU-accelerated, pictures are uploaded and converted into pooled textures on the render
// task thread ("Task Manager Thread") before they are queued, and reading also pauses while the pool has no free
// texture.
//
// Threads and locks: one read-write lock guards the queue and every field; the reading thread sleeps on a wake-up
// condition while the queue is full and is woken by every pop and by the destructor. The owner's callbacks are
// called with that lock released, so the owner may call into the reader from them. The destructor joins the
// reading thread: the owner must not hold a lock that its callbacks take while destroying the reader.
class AsyncVideoReader
{
public:
    AsyncVideoReader(QString const& path, unsigned int position, AsyncVideoReaderCallback* callback,
                     core::video::ICore* core);
    // Reads from a reader that is already open; its path, position and pixel format are kept.
    AsyncVideoReader(std::shared_ptr<VideoReader> reader, AsyncVideoReaderCallback* callback, core::video::ICore* core);
    // Stops and joins the reading thread; queued pictures go.
    ~AsyncVideoReader();

    AsyncVideoReader(AsyncVideoReader const&) = delete;
    AsyncVideoReader& operator=(AsyncVideoReader const&) = delete;

    int error() const;
    bool isStarted() const;
    // Milliseconds.
    unsigned int duration() const;
    // The upright picture size; -1 x -1 until started.
    QSize frameSize() const;
    // Milliseconds: the end of the last picture popped; the duration once a drained queue is empty; the start
    // position before the first pop.
    unsigned int position() const;
    // Milliseconds: the end of the newest queued picture; the start position before the first.
    unsigned int bufferedPosition() const;
    // More than 9 pictures are queued.
    bool isBufferFull() const;

    // The oldest queued picture, or empty; never waits for decoding.
    std::shared_ptr<IVideoSample> popNextSample();

    struct Impl;

private:
    void start(std::shared_ptr<VideoReader> reader, QString const& path, unsigned int position);

    Impl* d;
    std::thread m_thread;
};

} // namespace core::media::misc::mac
