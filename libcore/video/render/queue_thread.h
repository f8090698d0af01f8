#pragma once

#include "libcore/video/interfaces/render/type.h"

#include <QSharedPointer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace core::media {
class IVideoSampleCallback;
}

namespace core::video::render {

class IContext;
class IConverter;
class IEngine;
class ITask;
class TaskQueue;

// The render task thread: one context of its own, one task queue per producer, served in rotation one task per
// wake-up. Conversions run outside the queue mutex; deliveries to a producer run under its queue's callback lock
// only, never under the queue mutex, so a callback may push to the TaskManager. A producer must not hold a lock
// that its callback takes while it removes or clears its queue: both wait for a delivery in progress.
//
// Lock order: the queue mutex before a queue's task mutex; the queue mutex is never held while a callback lock
// is taken.
class QueueThread : public QThread
{
    Q_OBJECT

public:
    // One queue of the table. Destroying it deletes the converter, then the queue with the tasks it still holds;
    // that happens on the render task thread (or, for what is left when the thread never ran, in the destructor).
    struct QueueData
    {
        explicit QueueData(std::unique_ptr<TaskQueue> queue);
        ~QueueData();

        QueueData(QueueData const&) = delete;
        QueueData& operator=(QueueData const&) = delete;

        // What the converter is given as its callback: the queue's current callback, reached under its lock, so
        // that a converter which delivers by itself is stopped by a clear or a removal like the thread is.
        std::unique_ptr<media::IVideoSampleCallback> const converterCallback;
        std::unique_ptr<TaskQueue> const queue;
        // Only the render task thread reads or changes it.
        std::unique_ptr<IConverter> converter;
        // Tells a queue from a later one that reuses its id; set before the record is published.
        unsigned long long serial = 0;
    };

    static constexpr unsigned long DefaultMaxQueueSize = 6;

    // Makes the thread's context: the engine's createContext on its mainAdapterId(), moved to this thread.
    explicit QueueThread(IEngine* engine, QObject* parent = nullptr);
    ~QueueThread() override;

    // start(), then wait until the thread either serves or has given up (an OpenGL context that cannot serve),
    // so that pushes made right after it are not refused for a thread that is only starting.
    void startAndWait(Priority priority = InheritPriority);
    // Whether the thread has started serving and not been stopped.
    bool isServing() const;

    // maxSize 0: the default of 6. The id is the lowest free slot of the queue table.
    unsigned long createQueue(media::IVideoSampleCallback* callback, unsigned long maxSize);
    // false when the thread is not serving, the id names no queue or a queue being removed, or the queue refused
    // the task (a transfer task on a full queue).
    bool pushTask(QSharedPointer<ITask> const& task, unsigned long queueId);
    // The same, taking the reference only when the task was accepted.
    bool pushTask(QSharedPointer<ITask>&& task, unsigned long queueId);
    // When it returns true, nothing reaches the queue's callback any more.
    bool removeQueueAsync(unsigned long queueId);
    // Switches the queue's callback off until the thread reaches the clear task pushed behind what is queued.
    void clearQueueTasks(unsigned long queueId);

    // Ends the thread after its current task and waits for it.
    void stop();
    // Empties the queue table; the thread does it itself when it ends.
    void clearThreadResources();

public slots:
    void wakeThread();

protected:
    void run() override;

private:
    using QueueList = std::vector<std::shared_ptr<QueueData>>;

    template <typename Task> bool push(Task&& task, unsigned long queueId);

    bool prepareContext();
    void serveOnce();
    // Under the queue mutex.
    bool hasNothingToDo() const;
    int sleepTimeoutMs() const;
    QueueData* queueAt(unsigned long queueId) const;
    std::shared_ptr<QueueData> nextQueue();
    std::shared_ptr<QueueData> removeQueue(std::shared_ptr<QueueData> const& data);
    // Render task thread, without the queue mutex.
    void checkForReadyUploads(QueueList const& queues);
    void processTask(QueueData& data);
    void processTransferTask(QueueData& data, ITask const& task);
    void convertFrame(QueueData& data, ITask const& task);
    void finishClear(QueueData& data, bool keepCallbackOff);
    static bool canUploadMore(QueueData const& data);

    std::atomic<bool> m_running{false};
    std::condition_variable m_wake;
    mutable std::mutex m_queueMutex;
    IEngine* const m_engine;
    Type const m_engineType;
    std::shared_ptr<IContext> m_context;
    int m_cursor = 0;
    QueueList m_queues;
    unsigned long long m_lastSerial = 0;
    // Start-up and stop handshakes, under the queue mutex.
    bool m_startUpDone = false;
    bool m_stopRequested = false;
    // Render task thread only.
    bool m_madeCurrent = false;
    // Set as the last thing run() does; read after wait() so ThreadSanitizer sees the end of the thread, which
    // QThread::wait() signals in ways it cannot observe.
    std::atomic<bool> m_ended{false};
};

} // namespace core::video::render
