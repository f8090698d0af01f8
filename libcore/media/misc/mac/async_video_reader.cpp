#include "libcore/media/misc/mac/async_video_reader.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/media/i_video_sample_callback.h"
#include "libcore/media/misc/mac/video_reader.h"
#include "libcore/media/pixel_format.h"
#include "libcore/media/video_sample_pool.h"
#include "libcore/misc/read_write_lockers.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/interfaces/render/i_resource.h"
#include "libcore/video/interfaces/render/i_task_manager.h"
#include "libcore/video/interfaces/render/i_upload_frame.h"

#include <QDebug>
#include <QReadWriteLock>
#include <QWaitCondition>

#include <deque>
#include <exception>

namespace core::media::misc::mac {

namespace {

// Decoding runs at most this many pictures ahead of what has been popped.
constexpr std::size_t maxQueued = 10;
// Converted textures of one reader, and the conversions it may have waiting on the render task thread.
constexpr unsigned long poolSize = 18;
constexpr unsigned long taskQueueSize = 23;
// How often a reading thread that waits for a free texture looks at the pool again.
constexpr unsigned long poolRetryMs = 10;

bool gpuAccelerated(core::video::ICore* core)
{
    if (!core) {
        return false;
    }
    video::render::IContext* const context = core->uiContext();
    return context && context->isGpuAccelerated() && context->factory() && core->taskManager();
}

} // namespace

struct AsyncVideoReader::Impl : VideoReaderCallback, IVideoSampleCallback
{
    Impl(unsigned int position, AsyncVideoReaderCallback* callback, core::video::ICore* core, bool gpu);

    void onReaderError(int e) override;
    void onReaderStarted(unsigned int d, QSize const* size) override;
    void onVideoSample(std::shared_ptr<IVideoSample> sample) override;
    void onReaderFinished() override;
    bool waitWhileBufferFull() override;

    void onSampleConverted(std::shared_ptr<IVideoSample> const& sample) override;
    void onQueueCompleted() override;
    // Queues the last converted picture (if any) and marks the queue drained.
    void finishDraining(std::shared_ptr<IVideoSample> last);

    void run(QString const& path, unsigned int startPosition, std::shared_ptr<VideoReader> reader);
    void enqueue(std::shared_ptr<IVideoSample> sample);
    std::shared_ptr<IVideoSample> pop();
    // Ends the reading thread's waits and keeps a reader still opening from starting.
    void stop();
    bool isGpu() const { return queueId >= 0; }

    mutable QReadWriteLock lock;
    QWaitCondition wakeup;
    bool started = false;
    bool finished = false;
    bool drained = false;
    int error = 0;
    QSize frameSize{-1, -1};
    unsigned int duration = 0;
    unsigned int position;
    unsigned int bufferedPosition;
    std::deque<std::shared_ptr<IVideoSample>> queue;
    AsyncVideoReaderCallback* callback;
    core::video::ICore* const core;
    // Set at construction, read without the lock.
    long queueId = -1;
    std::shared_ptr<VideoSamplePool> pool;
    std::shared_ptr<IVideoSample> pendingConverted;
    // The render task thread may answer the flush of the end before the last conversions are delivered: the queue
    // is drained once the flush came and every upload it took has come back converted.
    unsigned long uploads = 0;
    unsigned long conversions = 0;
    bool flushed = false;
    bool stopping = false;
};

AsyncVideoReader::Impl::Impl(unsigned int position, AsyncVideoReaderCallback* callback, core::video::ICore* core,
                             bool gpu)
    : position(position), bufferedPosition(position), callback(callback), core(core)
{
    if (!gpu || !gpuAccelerated(core)) {
        return;
    }
    pool = core->uiContext()->factory()->createSamplePool(VideoSampleType::Texture, poolSize);
    if (pool) {
        queueId = long(core->taskManager()->prepareQueue(this, taskQueueSize));
    }
}

void AsyncVideoReader::Impl::onReaderError(int e)
{
    AsyncVideoReaderCallback* owner = nullptr;
    {
        core::misc::WriteLocker locker(lock);
        error = e;
        owner = callback;
    }
    if (owner) {
        owner->onTrackError();
    }
}

void AsyncVideoReader::Impl::onReaderStarted(unsigned int d, QSize const* size)
{
    AsyncVideoReaderCallback* owner = nullptr;
    {
        core::misc::WriteLocker locker(lock);
        if (stopping) {
            return;
        }
        duration = d;
        frameSize = size ? *size : QSize(-1, -1);
        owner = callback;
        started = owner != nullptr;
    }
    if (owner) {
        owner->onTrackStarted();
    }
}

bool AsyncVideoReader::Impl::waitWhileBufferFull()
{
    core::misc::ReadLocker locker(lock);
    if (!started) {
        return false;
    }
    // The waits let go of the read lock and take it again, out of the annotated lockers' sight.
    if (queue.size() >= maxQueued) {
        // Woken by every pop and by stopping; one wake-up is enough to look again.
        core::misc::tsan::release(core::misc::detail::readerEdge(lock));
        wakeup.wait(&lock);
        core::misc::tsan::acquire(core::misc::detail::writerEdge(lock));
    }
    // A texture coming back to the pool wakes nobody, and while the user holds all of them with nothing queued no
    // pop comes either: the pool is looked at again every little while, so that reading goes on once one is free
    // rather than decoding pictures only to drop them.
    while (started && pool && !pool->hasFreeSample()) {
        core::misc::tsan::release(core::misc::detail::readerEdge(lock));
        wakeup.wait(&lock, poolRetryMs);
        core::misc::tsan::acquire(core::misc::detail::writerEdge(lock));
    }
    // Stopping while the thread slept ends it at once.
    return started;
}

void AsyncVideoReader::Impl::onVideoSample(std::shared_ptr<IVideoSample> sample)
{
    if (!isGpu()) {
        enqueue(std::move(sample));
        return;
    }
    auto upload = std::dynamic_pointer_cast<video::render::IUploadFrame>(sample);
    if (!upload) {
        return;
    }
    std::shared_ptr<IVideoSample> const target = pool->getSampleOfSize(sample->size(), PixelFormat(0));
    if (!target) {
        // No free texture: the picture is dropped rather than waited for.
        return;
    }
    target->m_startTime = sample->startTime();
    target->setEndTime(sample->endTime());
    // Counted before it is queued: its conversion may come back before uploadFrame returns.
    {
        core::misc::WriteLocker locker(lock);
        ++uploads;
    }
    if (!core->taskManager()->uploadFrame(upload, target, static_cast<unsigned long>(queueId))) {
        core::misc::WriteLocker locker(lock);
        --uploads;
    }
}

void AsyncVideoReader::Impl::enqueue(std::shared_ptr<IVideoSample> sample)
{
    AsyncVideoReaderCallback* owner = nullptr;
    {
        core::misc::WriteLocker locker(lock);
        bufferedPosition = static_cast<unsigned int>(std::max<std::int64_t>(0, sample->endTime().count()));
        queue.push_back(std::move(sample));
        owner = callback;
    }
    if (owner) {
        owner->onBufferUpdated();
    }
}

void AsyncVideoReader::Impl::onSampleConverted(std::shared_ptr<IVideoSample> const& sample)
{
    if (!sample) {
        return;
    }
    std::shared_ptr<IVideoSample> previous;
    std::shared_ptr<IVideoSample> last;
    {
        core::misc::WriteLocker locker(lock);
        ++conversions;
        previous = std::move(pendingConverted);
        pendingConverted = sample;
        if (flushed && conversions >= uploads) {
            last = std::move(pendingConverted);
        }
    }
    if (previous) {
        // Dropped pictures leave gaps: the converted one before a gap lasts up to the next one converted. A next
        // one that starts earlier (a damaged file) leaves it lasting nothing rather than a negative time.
        previous->setEndTime(std::max(previous->startTime(), sample->startTime()));
        enqueue(std::move(previous));
    }
    if (last) {
        finishDraining(std::move(last));
    }
}

void AsyncVideoReader::Impl::onQueueCompleted()
{
    std::shared_ptr<IVideoSample> last;
    {
        core::misc::WriteLocker locker(lock);
        flushed = true;
        if (conversions < uploads) {
            // The last conversions come after the flush; the last of them finishes.
            return;
        }
        last = std::move(pendingConverted);
    }
    finishDraining(std::move(last));
}

void AsyncVideoReader::Impl::finishDraining(std::shared_ptr<IVideoSample> last)
{
    if (last) {
        enqueue(std::move(last));
    }
    core::misc::WriteLocker locker(lock);
    drained = true;
}

void AsyncVideoReader::Impl::onReaderFinished()
{
    {
        core::misc::WriteLocker locker(lock);
        finished = true;
        if (!isGpu()) {
            drained = true;
            return;
        }
    }
    // The last converted picture is queued when the render queue has delivered everything before the flush.
    if (!core->taskManager()->completeQueue(static_cast<unsigned long>(queueId))) {
        onQueueCompleted();
    }
}

std::shared_ptr<IVideoSample> AsyncVideoReader::Impl::pop()
{
    std::shared_ptr<IVideoSample> sample;
    {
        core::misc::WriteLocker locker(lock);
        if (queue.empty()) {
            return {};
        }
        sample = std::move(queue.front());
        queue.pop_front();
        position = static_cast<unsigned int>(std::max<std::int64_t>(0, sample->endTime().count()));
        if (queue.empty() && drained) {
            position = duration;
        }
    }
    wakeup.wakeAll();
    return sample;
}

void AsyncVideoReader::Impl::run(QString const& path, unsigned int startPosition, std::shared_ptr<VideoReader> reader)
{
    try {
        if (!reader) {
            reader = std::make_shared<VideoReader>(path, startPosition, isGpu());
        }
        if (reader->error() != 0) {
            onReaderError(reader->error());
            return;
        }
        QSize const size = reader->frameSize();
        onReaderStarted(reader->duration(), &size);
        if (!waitWhileBufferFull()) {
            return;
        }
        for (;;) {
            int const e = reader->error();
            std::shared_ptr<IVideoSample> sample = reader->readNextSample();
            if (e != 0) {
                onReaderError(e);
                return;
            }
            if (!sample) {
                // A failure while the last picture was read shows only now.
                if (reader->error() != 0) {
                    onReaderError(reader->error());
                } else {
                    onReaderFinished();
                }
                return;
            }
            onVideoSample(std::move(sample));
            if (!waitWhileBufferFull()) {
                return;
            }
        }
    } catch (std::exception const& e) {
        // Nothing may leave the thread; the track fails instead.
        qWarning() << "Video reading thread failed:" << e.what();
        onReaderError(static_cast<int>(Error::Unknown));
    } catch (...) {
        qWarning() << "Video reading thread failed";
        onReaderError(static_cast<int>(Error::Unknown));
    }
}

void AsyncVideoReader::Impl::stop()
{
    {
        core::misc::WriteLocker locker(lock);
        stopping = true;
        started = false;
        callback = nullptr;
    }
    wakeup.wakeAll();
}

AsyncVideoReader::AsyncVideoReader(QString const& path, unsigned int position, AsyncVideoReaderCallback* callback,
                                   core::video::ICore* core)
    : d(new Impl(position, callback, core, true))
{
    start(nullptr, path, position);
}

AsyncVideoReader::AsyncVideoReader(std::shared_ptr<VideoReader> reader, AsyncVideoReaderCallback* callback,
                                   core::video::ICore* core)
    : d(new Impl(reader->position(), callback, core, reader->isGpu()))
{
    start(std::move(reader), {}, 0);
}

void AsyncVideoReader::start(std::shared_ptr<VideoReader> reader, QString const& path, unsigned int position)
{
    try {
        m_thread = std::thread([impl = d, reader = std::move(reader), path, position]() mutable {
            impl->run(path, position, std::move(reader));
        });
    } catch (...) {
        if (d->queueId >= 0) {
            d->core->taskManager()->removeQueueAsync(static_cast<unsigned long>(d->queueId));
        }
        delete d;
        throw;
    }
}

AsyncVideoReader::~AsyncVideoReader()
{
    d->stop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (d->queueId >= 0) {
        video::render::ITaskManager* const tasks = d->core->taskManager();
        auto const id = static_cast<unsigned long>(d->queueId);
        // The thread is gone, so no upload starts any more. The queue goes first, without the lock: removing it
        // waits for a delivery in progress, which takes the lock. The textures are then let go of on the render
        // task thread, where their context is.
        tasks->clearQueueTasks(id);
        std::deque<std::shared_ptr<IVideoSample>> queued;
        std::shared_ptr<IVideoSample> pending;
        {
            core::misc::WriteLocker locker(d->lock);
            queued.swap(d->queue);
            pending = std::move(d->pendingConverted);
        }
        queued.clear();
        pending.reset();
        std::shared_ptr<video::render::IResource> resource = std::move(d->pool);
        if (resource && !tasks->releaseResourceAsync(std::move(resource), id)) {
            resource.reset();
        }
        tasks->removeQueueAsync(id);
    }
    delete d;
}

int AsyncVideoReader::error() const
{
    core::misc::ReadLocker locker(d->lock);
    return d->error;
}

bool AsyncVideoReader::isStarted() const
{
    core::misc::ReadLocker locker(d->lock);
    return d->started;
}

unsigned int AsyncVideoReader::duration() const
{
    core::misc::ReadLocker locker(d->lock);
    return d->duration;
}

QSize AsyncVideoReader::frameSize() const
{
    core::misc::ReadLocker locker(d->lock);
    return d->frameSize;
}

unsigned int AsyncVideoReader::position() const
{
    core::misc::ReadLocker locker(d->lock);
    return d->position;
}

unsigned int AsyncVideoReader::bufferedPosition() const
{
    core::misc::ReadLocker locker(d->lock);
    return d->bufferedPosition;
}

bool AsyncVideoReader::isBufferFull() const
{
    core::misc::ReadLocker locker(d->lock);
    return d->queue.size() >= maxQueued;
}

std::shared_ptr<IVideoSample> AsyncVideoReader::popNextSample()
{
    return d->pop();
}

} // namespace core::media::misc::mac
