#include "libcore/media/misc/mac/audio_track.h"

#include "libcore/media/misc/mac/async_audio_reader.h"
#include "libcore/media/misc/mac/audio_reader.h"

#include <QSharedPointer>

#include <mutex>

namespace core::media::misc::mac {

struct AudioTrack::Impl : AsyncAudioReaderCallback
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
    template <typename Make> QSharedPointer<AsyncAudioReader> replace(Make make)
    {
        std::lock_guard<std::mutex> locker(lock);
        created = false;
        // Made first: when no thread can be had, the current reader stays, and is not destroyed under the lock.
        QSharedPointer<AsyncAudioReader> next = make();
        std::swap(next, reader);
        return next;
    }

    // A standard mutex rather than a QMutex: ThreadSanitizer sees its ordering.
    mutable std::mutex lock;
    QString url;
    bool created = false;
    unsigned int duration = 0;
    unsigned int channels = 0;
    unsigned int sampleRate = 0;
    int error = 0;
    QSharedPointer<AsyncAudioReader> reader;
};

AudioTrack::AudioTrack(QString const& path, unsigned int position, unsigned int channels, unsigned int sampleRate)
    : d(std::make_unique<Impl>())
{
    d->url = path;
    d->channels = channels;
    d->sampleRate = sampleRate;
    setPosition(position);
}

AudioTrack::AudioTrack(std::shared_ptr<AudioReader> reader) : d(std::make_unique<Impl>())
{
    d->url = reader->url();
    d->channels = reader->channels();
    d->sampleRate = reader->sampleRate();
    d->replace([this, &reader] {
         return QSharedPointer<AsyncAudioReader>(new AsyncAudioReader(std::move(reader), d.get()));
     }).reset();
}

AudioTrack::~AudioTrack()
{
    d->replace([] { return QSharedPointer<AsyncAudioReader>(); }).reset();
}

int AudioTrack::error() const
{
    std::lock_guard<std::mutex> locker(d->lock);
    return d->error;
}

unsigned int AudioTrack::duration() const
{
    std::lock_guard<std::mutex> locker(d->lock);
    return d->duration;
}

unsigned int AudioTrack::channels() const
{
    return d->channels;
}

unsigned int AudioTrack::sampleRate() const
{
    return d->sampleRate;
}

bool AudioTrack::isCreating() const
{
    std::lock_guard<std::mutex> locker(d->lock);
    return !d->created && d->error == 0;
}

bool AudioTrack::isCreated() const
{
    std::lock_guard<std::mutex> locker(d->lock);
    return d->created;
}

unsigned int AudioTrack::bufferedSampleCount() const
{
    std::lock_guard<std::mutex> locker(d->lock);
    return d->reader ? d->reader->bufferedSampleCount() : 0;
}

unsigned int AudioTrack::position() const
{
    std::lock_guard<std::mutex> locker(d->lock);
    return d->reader ? d->reader->position() : 0;
}

unsigned int AudioTrack::bufferedPosition() const
{
    std::lock_guard<std::mutex> locker(d->lock);
    return d->reader ? d->reader->bufferedPosition() : 0;
}

bool AudioTrack::isBufferFull() const
{
    std::lock_guard<std::mutex> locker(d->lock);
    return d->reader && d->reader->isBufferFull();
}

unsigned int AudioTrack::read(float* destination, unsigned int samples)
{
    std::lock_guard<std::mutex> locker(d->lock);
    return d->reader ? d->reader->read(destination, samples) : 0;
}

void AudioTrack::setPosition(unsigned int position)
{
    d->replace([this, position] {
         return QSharedPointer<AsyncAudioReader>(
             new AsyncAudioReader(d->url, position, d->channels, d->sampleRate, d.get()));
     }).reset();
}

} // namespace core::media::misc::mac
