#include "libcore/video/render/queue_thread.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/log/logger.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/i_video_sample_callback.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_converter.h"
#include "libcore/video/interfaces/render/i_engine.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/interfaces/render/i_resource.h"
#include "libcore/video/interfaces/render/i_upload_frame.h"
#include "libcore/video/render/task_queue.h"
#include "libcore/video/render/tasks.h"

#include <QOpenGLContext>
#include <QString>
#include <QTextStream>
#if !defined(QT_OPENGL_ES_2)
#include <QOpenGLFunctions_3_3_Core>
#endif

#include <chrono>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace core::video::render {

namespace {

constexpr vz::log::Channel logModule = vz::log::Channel::Video;
constexpr unsigned int glCullFace = 0x0B44;
constexpr int pendingUploadsPollMs = 2;
constexpr auto fullConverterPause = std::chrono::milliseconds(1);

void logError(P7::SourceLocation const& where, QString const& text)
{
    VZ_LOG_AT(P7::Error, logModule, where) << text;
}

void logException(P7::SourceLocation const& where, char const* what, std::exception_ptr const& error)
{
    try {
        std::rethrow_exception(error);
    } catch (std::exception const& e) {
        logError(where, QString::fromLatin1(what) + ": " + QString::fromUtf8(e.what()));
    } catch (...) {
        logError(where, QString::fromLatin1(what) + ": unknown exception");
    }
}

// Runs call with the queue's current callback, under the queue's callback lock, unless the callback is switched
// off or gone. What the producer throws stays here: it must neither end the thread nor unwind a converter.
template <typename Call> void deliver(QueueCallback const& queueCallback, Call&& call)
{
    std::lock_guard<QueueCallback const> lock(queueCallback);
    if (media::IVideoSampleCallback* const callback = queueCallback.callback()) {
        try {
            call(*callback);
        } catch (...) {
            logException(VZ_HERE, "A sample callback failed", std::current_exception());
        }
    }
}

// The callback a queue's converter is made with. A converter that hands its results over by itself (the software
// and Metal back-ends do) thus reaches the producer only through the queue's callback lock, and stops with the
// queue's deliveries when the queue is cleared or removed.
class ConverterCallback final : public media::IVideoSampleCallback
{
public:
    explicit ConverterCallback(std::shared_ptr<QueueCallback> target) : m_target(std::move(target)) {}

    void onSampleConverted(std::shared_ptr<media::IVideoSample> const& sample) override
    {
        deliver(*m_target, [&](media::IVideoSampleCallback& callback) { callback.onSampleConverted(sample); });
    }

    void onQueueCompleted() override
    {
        deliver(*m_target, [](media::IVideoSampleCallback& callback) { callback.onQueueCompleted(); });
    }

    std::shared_ptr<media::IVideoSample> lastSample() override
    {
        std::shared_ptr<media::IVideoSample> sample;
        deliver(*m_target, [&](media::IVideoSampleCallback& callback) { sample = callback.lastSample(); });
        return sample;
    }

private:
    std::shared_ptr<QueueCallback> const m_target;
};

// Switches face culling on for the context current on this thread, when it offers the desktop OpenGL 3.3 core
// functions; false when it does not (no context, OpenGL ES only, or an older OpenGL), and the thread cannot serve.
bool enableFaceCulling()
{
    QOpenGLContext* const context = QOpenGLContext::currentContext();
    if (!context)
        return false;
#if !defined(QT_OPENGL_ES_2)
    if (context->isOpenGLES())
        return false;
    auto* const functions = context->versionFunctions<QOpenGLFunctions_3_3_Core>();
    if (!functions || !functions->initializeOpenGLFunctions())
        return false;
    functions->glEnable(glCullFace);
    return true;
#else
    return false;
#endif
}

} // namespace

QueueThread::QueueData::QueueData(std::unique_ptr<TaskQueue> taskQueue)
    : converterCallback(std::make_unique<ConverterCallback>(taskQueue->sharedCallback())), queue(std::move(taskQueue))
{}

QueueThread::QueueData::~QueueData()
{
    // The converter may still hand results to its callback while it goes, so it goes first.
    converter.reset();
}

QueueThread::QueueThread(IEngine* engine, QObject* parent)
    : QThread(parent), m_engine(engine), m_engineType(engine ? engine->type() : Type::Software)
{
    if (!m_engine)
        throw std::invalid_argument("The render task thread needs a render engine.");
    m_context = m_engine->createContext(m_engine->mainAdapterId());
    if (m_context)
        m_context->moveToThread(this);
}

QueueThread::~QueueThread()
{
    stop();
    // What the converters were made from goes last.
    clearThreadResources();
    m_context.reset();
}

void QueueThread::startAndWait(Priority priority)
{
    start(priority);
    std::unique_lock<std::mutex> lock(m_queueMutex);
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_startUpDone; })) {
        // A thread that could not be started never reports back.
        if (!isRunning())
            break;
    }
}

bool QueueThread::isServing() const
{
    return m_running.load();
}

unsigned long QueueThread::createQueue(media::IVideoSampleCallback* callback, unsigned long maxSize)
{
    auto queue = std::make_unique<TaskQueue>(callback, maxSize == 0 ? DefaultMaxQueueSize : maxSize);
    connect(queue.get(), &TaskQueue::taskPushed, this, &QueueThread::wakeThread);
    auto data = std::make_shared<QueueData>(std::move(queue));

    std::lock_guard<std::mutex> lock(m_queueMutex);
    data->serial = ++m_lastSerial;
    for (std::size_t i = 0; i < m_queues.size(); ++i) {
        if (!m_queues[i]) {
            m_queues[i] = std::move(data);
            return static_cast<unsigned long>(i);
        }
    }
    m_queues.push_back(std::move(data));
    return static_cast<unsigned long>(m_queues.size() - 1);
}

template <typename Task> bool QueueThread::push(Task&& task, unsigned long queueId)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (!m_running.load())
        return false;
    QueueData* const data = queueAt(queueId);
    // A queue being removed would only drop the task, unseen: better to tell the caller it was not queued.
    if (!data || data->queue->isMarkedForRemove())
        return false;
    if (!data->queue->pushTask(std::forward<Task>(task)))
        return false;
    m_wake.notify_all();
    return true;
}

bool QueueThread::pushTask(QSharedPointer<ITask> const& task, unsigned long queueId)
{
    return push(task, queueId);
}

bool QueueThread::pushTask(QSharedPointer<ITask>&& task, unsigned long queueId)
{
    return push(std::move(task), queueId);
}

bool QueueThread::removeQueueAsync(unsigned long queueId)
{
    std::shared_ptr<QueueCallback> callback;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        QueueData* const data = queueAt(queueId);
        if (!data)
            return false;
        data->queue->markForRemove();
        callback = data->queue->sharedCallback();
    }
    m_wake.notify_all();
    // Waits for a delivery in progress; every later one finds no callback. The queue mutex is not held here, so a
    // callback that pushes to the TaskManager meanwhile cannot deadlock with this call.
    std::lock_guard<QueueCallback const> lock(*callback);
    callback->setCallback(nullptr);
    return true;
}

void QueueThread::clearQueueTasks(unsigned long queueId)
{
    std::shared_ptr<QueueCallback> callback;
    unsigned long long serial = 0;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        QueueData* const data = queueAt(queueId);
        if (!data || data->queue->isMarkedForRemove())
            return;
        callback = data->queue->sharedCallback();
        serial = data->serial;
    }
    {
        std::lock_guard<QueueCallback const> lock(*callback);
        callback->setEnabled(false);
    }
    bool pushed = false;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        QueueData* const data = queueAt(queueId);
        // The id may have been removed and given to another producer's queue in between.
        if (m_running.load() && data && data->serial == serial && !data->queue->isMarkedForRemove()) {
            pushed = data->queue->pushTask(QSharedPointer<ITask>(new ClearQueueTask(queueId, false)));
            if (pushed)
                m_wake.notify_all();
        }
    }
    if (!pushed) {
        // No clear task will switch it on again.
        std::lock_guard<QueueCallback const> lock(*callback);
        callback->setEnabled(true);
    }
}

void QueueThread::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_stopRequested = true;
        m_running.store(false);
    }
    m_wake.notify_all();
    if (QThread::currentThread() != this)
        wait();
    (void)m_ended.load(std::memory_order_acquire);
}

void QueueThread::clearThreadResources()
{
    QueueList dropped;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        dropped.swap(m_queues);
        m_cursor = 0;
    }
    // Deleted outside the mutex: what the tasks hold may take locks of its own, or even push to the TaskManager,
    // when it is destroyed.
    dropped.clear();
}

void QueueThread::wakeThread()
{
    m_wake.notify_all();
}

void QueueThread::run()
{
    P7::Logger::registerThread(QStringLiteral("Task queue thread"));
    bool ready = false;
    try {
        ready = prepareContext();
    } catch (...) {
        logException(VZ_HERE, "Preparing the render task thread's context failed", std::current_exception());
    }
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_running.store(ready && !m_stopRequested);
        m_startUpDone = true;
    }
    m_wake.notify_all();

    while (m_running.load()) {
        try {
            serveOnce();
        } catch (...) {
            logException(VZ_HERE, "A render task failed", std::current_exception());
        }
    }

    try {
        clearThreadResources();
    } catch (...) {
        logException(VZ_HERE, "Releasing the render task queues failed", std::current_exception());
    }
    if (m_madeCurrent)
        m_context->doneCurrent();
    P7::Logger::unregisterThread();
    m_ended.store(true, std::memory_order_release);
}

bool QueueThread::prepareContext()
{
    if (!m_context) {
        logError(VZ_HERE, "The render task thread has no context");
        return false;
    }
    if (m_engineType != Type::OpenGL)
        return true;
    if (!m_context->isHealthy()) {
        logError(VZ_HERE, "The render task thread's OpenGL context is not healthy");
        return false;
    }
    // Stays current for the thread's whole life.
    m_context->makeCurrent();
    m_madeCurrent = true;
    if (!enableFaceCulling()) {
        logError(VZ_HERE, "The render task thread's OpenGL context offers no OpenGL 3.3 core functions");
        return false;
    }
    return true;
}

void QueueThread::serveOnce()
{
    bool timedOut = false;
    QueueList converting;
    {
        std::unique_lock<std::mutex> lock(m_queueMutex);
        if (hasNothingToDo()) {
            auto const woken = [this] { return !m_running.load() || !hasNothingToDo(); };
            int const timeoutMs = sleepTimeoutMs();
            if (timeoutMs >= 0)
                timedOut = !m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), woken);
            else
                m_wake.wait(lock, woken);
        }
        for (auto const& data : m_queues) {
            if (data && data->converter)
                converting.push_back(data);
        }
    }
    checkForReadyUploads(converting);
    converting.clear();
    if (timedOut || !m_running.load())
        return;

    std::shared_ptr<QueueData> picked;
    std::shared_ptr<QueueData> removed;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        picked = nextQueue();
        if (picked && picked->queue->isMarkedForRemove())
            removed = removeQueue(std::exchange(picked, nullptr));
    }
    // The removed queue, its converter and the tasks it still held go here, on this thread, without the mutex.
    removed.reset();
    if (picked)
        processTask(*picked);
}

bool QueueThread::hasNothingToDo() const
{
    for (auto const& data : m_queues) {
        if (data && (data->queue->isMarkedForRemove() || !data->queue->isEmpty()))
            return false;
    }
    return true;
}

int QueueThread::sleepTimeoutMs() const
{
    for (auto const& data : m_queues) {
        if (data && data->converter && data->converter->hasPendingUploads())
            return pendingUploadsPollMs;
    }
    return -1;
}

QueueThread::QueueData* QueueThread::queueAt(unsigned long queueId) const
{
    return queueId < m_queues.size() ? m_queues[queueId].get() : nullptr;
}

std::shared_ptr<QueueThread::QueueData> QueueThread::nextQueue()
{
    int const count = static_cast<int>(m_queues.size());
    for (int examined = 0; examined < count; ++examined) {
        m_cursor = (m_cursor + 1) % count;
        if (m_queues[static_cast<std::size_t>(m_cursor)])
            return m_queues[static_cast<std::size_t>(m_cursor)];
    }
    return {};
}

std::shared_ptr<QueueThread::QueueData> QueueThread::removeQueue(std::shared_ptr<QueueData> const& data)
{
    std::shared_ptr<QueueData> removed;
    for (auto& slot : m_queues) {
        if (slot == data) {
            removed = std::move(slot);
            slot.reset();
            break;
        }
    }
    while (!m_queues.empty() && !m_queues.back())
        m_queues.pop_back();
    return removed;
}

void QueueThread::checkForReadyUploads(QueueList const& queues)
{
    for (auto const& data : queues) {
        IConverter* const converter = data->converter.get();
        if (!converter)
            continue;
        while (std::shared_ptr<media::IVideoSample> sample = converter->checkUploaded()) {
            deliver(*data->queue->sharedCallback(),
                    [&](media::IVideoSampleCallback& callback) { callback.onSampleConverted(sample); });
        }
    }
}

void QueueThread::processTask(QueueData& data)
{
    QSharedPointer<ITask> task = data.queue->frontTask();
    if (!task)
        return;
    if (task->type() == ITask::ColorConversion && !canUploadMore(data)) {
        // Left in the queue for a later round; the pause keeps the thread from spinning on a full converter.
        QThread::yieldCurrentThread();
        std::this_thread::sleep_for(fullConverterPause);
        return;
    }
    task = data.queue->popTask();
    if (!task)
        return;

    switch (task->type()) {
    case ITask::ColorConversion:
    case ITask::Transfer:
        processTransferTask(data, *task);
        break;
    case ITask::FlushQueue:
        deliver(*data.queue->sharedCallback(),
                [](media::IVideoSampleCallback& callback) { callback.onQueueCompleted(); });
        break;
    case ITask::ReleaseResource:
        // Let go of the reference here whoever else still holds the task, so a last reference ends on this thread.
        if (auto* const release = dynamic_cast<ReleaseResourceTask*>(task.data()))
            release->takeResource().reset();
        break;
    case ITask::ClearQueue: {
        auto const* const clear = dynamic_cast<ClearQueueTask const*>(task.data());
        finishClear(data, clear && clear->keepCallbackOff());
        break;
    }
    }
    task.reset();
}

void QueueThread::processTransferTask(QueueData& data, ITask const& task)
{
    if (task.type() == ITask::ColorConversion)
        convertFrame(data, task);
}

void QueueThread::convertFrame(QueueData& data, ITask const& task)
{
    std::shared_ptr<IUploadFrame> const& frame = task.frame();
    if (!frame)
        return;
    media::PixelFormat const format = frame->format();
    if (data.converter && !data.converter->supportsFormat(format))
        data.converter.reset();
    if (!data.converter) {
        std::unique_ptr<IConverter> converter(
            getImageConverter(m_context.get(), format, frame->yuvColorSpace(), data.converterCallback.get()));
        if (!converter) {
            VZ_LOG(P7::Error, logModule) << "No converter found";
            return;
        }
        converter->init();
        data.converter = std::move(converter);
    }
    std::shared_ptr<media::IVideoSample> sample = task.sample();
    if (sample) {
        sample->m_startTime = frame->startTime();
        sample->m_endTime = frame->endTime();
    }
    data.converter->run(frame, sample);
}

void QueueThread::finishClear(QueueData& data, bool keepCallbackOff)
{
    if (keepCallbackOff)
        return;
    if (data.converter) {
        // Everything the converter still has comes from tasks queued before the clear: what is ready goes now,
        // and a converter with uploads still in flight goes with them, so none of them arrives once the callback
        // is back on.
        while (data.converter->checkUploaded()) {
        }
        if (data.converter->hasPendingUploads())
            data.converter.reset();
    }
    QueueCallback& callback = *data.queue->sharedCallback();
    std::lock_guard<QueueCallback> lock(callback);
    callback.setEnabled(true);
}

bool QueueThread::canUploadMore(QueueData const& data)
{
    return !data.converter || data.converter->canUploadMore();
}

} // namespace core::video::render

#include "moc_queue_thread.cpp"
