/*
 * Reads audio ahead on a thread of its own so that the consumer only copies samples already in
 * memory. The thread in run takes frames from an AudioReader and queues them until they reach 1000
 * ms past the read position, then waits. The consumer's read empties the queue, moves the position
 * and wakes the thread. One read-write lock guards the queue, the positions and the flags, while
 * the callbacks run on the reading thread with the lock released. The thread works on Impl
 * directly, so Impl may be deleted only after the thread is joined.
 */
#include "libcore/media/misc/mac/async_audio_reader.h"

#include "libcore/media/audio_frame.h"
#include "libcore/media/misc/mac/audio_reader.h"
#include "libcore/media/pixel_format.h"

#include "libcore/misc/read_write_lockers.h"
#include <QDebug>

#include <QReadWriteLock>
#include <QWaitCondition>

#include <algorithm>
#include <cstring>
#include <deque>
#include <exception>

namespace core::media::misc::mac {

namespace {

// Reading runs this far ahead of what has been read, in milliseconds.
constexpr unsigned int bufferAheadMs = 1000;

} // namespace

// State shared by the reading thread and the consumer. Positions and duration are in milliseconds;
// sample counts are per channel.
struct AsyncAudioReader::Impl : AudioReaderCallback
{
    Impl(unsigned int position, unsigned int channels, unsigned int sampleRate, AsyncAudioReaderCallback* callback)
        : channels(channels), sampleRate(sampleRate), position(position), bufferedPosition(position), callback(callback)
    {}
    ~Impl() override
    {
        // Frames nobody read are still owned by the queue. No lock is needed, since the thread has
        // been joined or never began.
        for (AudioFrame* frame : queue) {
            delete frame;
        }
    }

    void onReaderError(int e) override;
    void onReaderStarted(unsigned int d) override;
    void onAudioFrame(AudioFrame* frame) override;
    void onReaderFinished() override;
    bool waitWhileBufferFull() override;

    void run(QString const& path, unsigned int startPosition, std::shared_ptr<AudioReader> reader);
    unsigned int read(float* destination, unsigned int samples);
    void stop();

    mutable QReadWriteLock lock;
    QWaitCondition wakeup;
    bool started = false;
    bool finished = false;
    int error = 0;
    unsigned int duration = 0;
    unsigned int const channels;
    unsigned int const sampleRate;
    // Equals the sample counts of all queued frames less readOffset, the part of the front frame
    // already taken.
    unsigned int bufferedSampleCount = 0;
    unsigned int position;
    unsigned int bufferedPosition;
    std::deque<AudioFrame*> queue;
    unsigned int readOffset = 0;
    AsyncAudioReaderCallback* const callback;
    // Set once by stopping; a reader still opening the file then never starts, so that it cannot go on to wait
    // for a read that will not come.
    bool stopping = false;
};

// The lock is released before the callback, which may therefore ask for error() or position(); the
// lock is not recursive, so such a call under it would block forever. started stays set, so frames
// queued before the error can still be read.
void AsyncAudioReader::Impl::onReaderError(int e)
{
    {
        core::misc::WriteLocker locker(lock);
        error = e;
    }
    if (callback) {
        callback->onTrackError();
    }
}

void AsyncAudioReader::Impl::onReaderStarted(unsigned int d)
{
    {
        core::misc::WriteLocker locker(lock);
        // When stop came first, started stays false, and the next waitWhileBufferFull ends the
        // run.
        if (stopping) {
            return;
        }
        duration = d;
        started = true;
    }
    if (callback) {
        callback->onTrackStarted();
    }
}

// Takes over the frame; read deletes it once used up, or the destructor does.
void AsyncAudioReader::Impl::onAudioFrame(AudioFrame* frame)
{
    {
        core::misc::WriteLocker locker(lock);
        bufferedPosition = frame->timeStamp() + frame->duration();
        bufferedSampleCount += frame->sampleCount();
        queue.push_back(frame);
    }
    if (callback) {
        callback->onBufferUpdated();
    }
}

void AsyncAudioReader::Impl::onReaderFinished()
{
    core::misc::WriteLocker locker(lock);
    finished = true;
}

// Returns false when the run has to end: the reader never started or was stopped.
bool AsyncAudioReader::Impl::waitWhileBufferFull()
{
    core::misc::ReadLocker locker(lock);
    if (!started) {
        return false;
    }
    // With position at 0, frames ending at 1000 ms make the thread wait; once a read moves
    // position to 200, the limit is 1200 and reading goes on. The lock is held from this test
    // until the wait begins, and position and started change only under the write lock, so no
    // wake-up falls in between.
    if (bufferedPosition >= position + bufferAheadMs) {
        // Woken by every read and by stopping; one wake-up is enough to look again.
        // The wait lets go of the read lock and takes it again, out of the annotated lockers' sight.
        core::misc::tsan::release(core::misc::detail::readerEdge(lock));
        wakeup.wait(&lock);
        core::misc::tsan::acquire(core::misc::detail::writerEdge(lock));
    }
    return started;
}

void AsyncAudioReader::Impl::run(QString const& path, unsigned int startPosition, std::shared_ptr<AudioReader> reader)
{
    try {
        // With no reader passed in, the file is opened here, on the reading thread, so the
        // constructor does not wait for it.
        if (!reader) {
            reader = std::make_shared<AudioReader>(path, startPosition, channels, sampleRate);
        }
        if (reader->error() != 0) {
            onReaderError(reader->error());
            return;
        }
        onReaderStarted(reader->duration());
        for (;;) {
            if (!waitWhileBufferFull()) {
                return;
            }
            AudioFrame* frame = reader->readNextFrame();
            // The error is looked at before the null test, so a failed read is not taken for the
            // end of the file.
            if (reader->error() != 0) {
                delete frame;
                onReaderError(reader->error());
                return;
            }
            if (!frame) {
                onReaderFinished();
                return;
            }
            onAudioFrame(frame);
        }
    } catch (std::exception const& e) {
        // Nothing may leave the thread; the track fails instead.
        qWarning() << "Audio reading thread failed:" << e.what();
        onReaderError(static_cast<int>(Error::Unknown));
    } catch (...) {
        qWarning() << "Audio reading thread failed";
        onReaderError(static_cast<int>(Error::Unknown));
    }
}

// Copies up to the given number of samples per channel and returns how many there were. It does
// not wait for more, and the rest of the destination is left untouched.
unsigned int AsyncAudioReader::Impl::read(float* destination, unsigned int samples)
{
    unsigned int wanted = samples;
    {
        core::misc::WriteLocker locker(lock);
        if (!started) {
            return 0;
        }
        while (wanted > 0 && !queue.empty()) {
            AudioFrame* const frame = queue.front();
            // Limits the copy to one frame: with 300 samples left in the front frame and 500
            // wanted, 300 come from it and 200 from the next.
            unsigned int const k = std::min(frame->sampleCount() - readOffset, wanted);
            if (k > 0) {
                std::memcpy(destination, frame->data(readOffset), std::size_t(k) * channels * sizeof(float));
                destination += std::size_t(k) * channels;
            }
            bufferedSampleCount -= k;
            readOffset += k;
            wanted -= k;
            // A frame stamped 500 ms with 441 samples taken at 44100 Hz gives 510 ms. The product
            // is 64-bit because 32 bits would overflow from 4294968 samples on.
            position = frame->timeStamp() + static_cast<unsigned int>(std::uint64_t(readOffset) * 1000 / sampleRate);
            if (readOffset >= frame->sampleCount()) {
                queue.pop_front();
                delete frame;
                readOffset = 0;
            }
        }
        // Rounding and the frames' own stamps may leave position off the end, so it is set to
        // duration once everything has been read.
        if (queue.empty() && finished) {
            position = duration;
        }
    }
    wakeup.wakeAll();
    return samples - wanted;
}

// Clearing started makes later reads return 0 and ends the run at its next wait check. A frame
// being read at that moment is still queued first.
void AsyncAudioReader::Impl::stop()
{
    core::misc::WriteLocker locker(lock);
    stopping = true;
    started = false;
    wakeup.wakeAll();
}

AsyncAudioReader::AsyncAudioReader(QString const& path, unsigned int position, unsigned int channels,
                                   unsigned int sampleRate, AsyncAudioReaderCallback* callback)
    : d(new Impl(position, channels, sampleRate, callback))
{
    start([impl = d, path, position] { impl->run(path, position, nullptr); });
}

// Goes on from a reader that is already open and must not be null. Path and start position are
// left empty because run uses them only to open a file.
AsyncAudioReader::AsyncAudioReader(std::shared_ptr<AudioReader> reader, AsyncAudioReaderCallback* callback)
    : d(new Impl(reader->position(), reader->channels(), reader->sampleRate(), callback))
{
    start([impl = d, reader = std::move(reader)]() mutable { impl->run({}, 0, std::move(reader)); });
}

template <typename Body> void AsyncAudioReader::start(Body&& body)
{
    try {
        // If the thread cannot be created, the constructor throws and the destructor does not run,
        // so d is deleted here.
        m_thread = std::thread(std::forward<Body>(body));
    } catch (...) {
        delete d;
        throw;
    }
}

// Stopping has to come before the join, or a thread waiting on a full buffer would never end.
// Callbacks may still run until the join returns; none may destroy this object, as the thread
// would then join itself.
AsyncAudioReader::~AsyncAudioReader()
{
    d->stop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    delete d;
}

int AsyncAudioReader::error() const
{
    core::misc::ReadLocker locker(d->lock);
    return d->error;
}

bool AsyncAudioReader::isStarted() const
{
    core::misc::ReadLocker locker(d->lock);
    return d->started;
}

unsigned int AsyncAudioReader::duration() const
{
    core::misc::ReadLocker locker(d->lock);
    return d->duration;
}

unsigned int AsyncAudioReader::bufferedSampleCount() const
{
    core::misc::ReadLocker locker(d->lock);
    return d->bufferedSampleCount;
}

unsigned int AsyncAudioReader::position() const
{
    core::misc::ReadLocker locker(d->lock);
    return d->position;
}

unsigned int AsyncAudioReader::bufferedPosition() const
{
    core::misc::ReadLocker locker(d->lock);
    return d->bufferedPosition;
}

unsigned int AsyncAudioReader::channels() const
{
    return d->channels;
}

unsigned int AsyncAudioReader::sampleRate() const
{
    return d->sampleRate;
}

// The same test the reading thread waits on. In the last second of a track it can be false though
// nothing is left to load.
bool AsyncAudioReader::isBufferFull() const
{
    core::misc::ReadLocker locker(d->lock);
    return d->bufferedPosition >= d->position + bufferAheadMs;
}

unsigned int AsyncAudioReader::read(float* destination, unsigned int samples)
{
    return d->read(destination, samples);
}

} // namespace core::media::misc::mac
