#include "libcore/media/misc/mac/video_track.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/media/misc/mac/async_video_reader.h"
#include "libcore/media/misc/mac/video_reader.h"

#include <QSharedPointer>

#include <mutex>

namespace core::media::misc::mac {

struct VideoTrack::Impl : AsyncVideoReaderCallback
{
    // Reports of a reader that has been replaced already are not the track's any more: only the current reader's
    // own state is taken.
    void onTrackStarted() override
    {
        std::lock_guard<std::mutex> locker(lock);
        if (!reader || !reader->isStarted()) {
            return;
        }
        duration = reader->duration();
        frameSize = reader->frameSize();
        error = 0;
        created = true;
    }
    void onTrackError() override
    {
        std::lock_guard<std::mutex> locker(lock);
        if (reader && reader->error() != 0) {
            error = reader->error();
        }
    }

    // Puts the reader that `make` makes in the place of the current one, under the lock so that the new thread's
    // first report finds it, and hands the old one back to be destroyed, and its thread joined, without the lock:
    // that thread may be waiting for the lock in one of the callbacks above.
    template <typename Make> QSharedPointer<AsyncVideoReader> replace(Make make)
    {
        std::lock_guard<std::mutex> locker(lock);
        created = false;
        // Made first: when no thread can be had, the current reader stays, and is not destroyed under the lock.
        QSharedPointer<AsyncVideoReader> next = make();
        std::swap(next, reader);
        return next;
    }

    // A standard mutex rather than a QMutex: ThreadSanitizer sees its ordering.
    mutable std::mutex lock;
    QString url;
    bool created = false;
    unsigned int duration = 0;
    QSize frameSize{-1, -1};
    int error = 0;
    QSharedPointer<AsyncVideoReader> reader;
    core::video::ICore* core = nullptr;
};

VideoTrack::VideoTrack(QString const& path, unsigned int position, core::video::ICore* core)
    : d(std::make_unique<Impl>())
{
    d->url = path;
    d->core = core;
    setPosition(position);
}

VideoTrack::VideoTrack(std::shared_ptr<VideoReader> reader, core::video::ICore* core) : d(std::make_unique<Impl>())
{
    d->url = reader->url();
    d->core = core;
    d->replace([this, &reader] {
         return QSharedPointer<AsyncVideoReader>(new AsyncVideoReader(std::move(reader), d.get(), d->core));
     }).reset();
}

VideoTrack::~VideoTrack()
{
    d->replace([] { return QSharedPointer<AsyncVideoReader>(); }).reset();
}

int VideoTrack::error() const
{
    std::lock_guard<std::mutex> locker(d->lock);
    return d->error;
}

unsigned int VideoTrack::duration() const
{
    std::lock_guard<std::mutex> locker(d->lock);
    return d->duration;
}

QSize VideoTrack::frameSize() const
{
    std::lock_guard<std::mutex> locker(d->lock);
    return d->frameSize;
}

bool VideoTrack::isCreating() const
{
    std::lock_guard<std::mutex> locker(d->lock);
    return !d->created && d->error == 0;
}

bool VideoTrack::isCreated() const
{
    std::lock_guard<std::mutex> locker(d->lock);
    return d->created;
}

unsigned int VideoTrack::position() const
{
    std::lock_guard<std::mutex> locker(d->lock);
    return d->reader ? d->reader->position() : 0;
}

unsigned int VideoTrack::bufferedPosition() const
{
    std::lock_guard<std::mutex> locker(d->lock);
    return d->reader ? d->reader->bufferedPosition() : 0;
}

bool VideoTrack::isBufferFull() const
{
    std::lock_guard<std::mutex> locker(d->lock);
    return d->reader && d->reader->isBufferFull();
}

std::shared_ptr<IVideoSample> VideoTrack::popNextSample()
{
    std::lock_guard<std::mutex> locker(d->lock);
    return d->reader ? d->reader->popNextSample() : nullptr;
}

void VideoTrack::setPosition(unsigned int position)
{
    d->replace([this, position] {
         return QSharedPointer<AsyncVideoReader>(new AsyncVideoReader(d->url, position, d.get(), d->core));
     }).reset();
}

} // namespace core::media::misc::mac
