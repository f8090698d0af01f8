#pragma once

#include <QThread>
#include <QtDebug>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

namespace core::media {

// A worker thread that takes items from a short queue, oldest first, and processes them one at a time. When the
// queue is full a new item that may be dropped (a frame, say) makes room by dropping the oldest such item, so a slow
// worker never piles up more than the maximum of them; items that must not be lost (control items) are always
// queued and never dropped.
//
// Threads: enqueue() and queuedCount() from any thread; process() and the two thread hooks on the worker only;
// startWorker() and stopWhenDone() on the thread that owns the object (stopWhenDone() also on the worker itself).
// Lock: the queue lock guards the queue and the busy mark, and is never held while an item is processed, so
// process() may block on disk or take locks of its own. (Standard locks rather than Qt's, whose workings the
// ThreadSanitizer builds cannot see.) A class that derives from this one ends the worker with
// stopWhenDone() in its own destructor, while its process() still exists.
template <typename Item> class ThreadTransformBase : public QThread
{
public:
    explicit ThreadTransformBase(int maxQueueLength, QObject* parent = nullptr)
        : QThread(parent), m_maxQueueLength(maxQueueLength)
    {}

    // Items queued before the worker runs are dropped.
    void startWorker()
    {
        {
            std::lock_guard<std::mutex> locker(m_queueLock);
            m_queue.clear();
            m_stop = false;
            m_runPending = true;
        }
        start(QThread::InheritPriority);
    }

    void enqueue(Item item)
    {
        std::lock_guard<std::mutex> locker(m_queueLock);
        appendLocked(std::move(item));
    }

    int queuedCount() const
    {
        std::lock_guard<std::mutex> locker(m_queueLock);
        return static_cast<int>(m_queue.size());
    }

    // Lets the worker process what is queued so far, then ends it and, unless called on the worker itself, waits
    // until it has ended. What is queued after this call began is not processed.
    void stopWhenDone()
    {
        bool const onWorker = isWorkerThread();
        std::deque<Item> dropped;
        {
            std::unique_lock<std::mutex> locker(m_queueLock);
            if (!onWorker && isRunning())
                m_drained.wait(locker, [this] { return m_stop || (m_queue.empty() && !m_busy); });
            m_stop = true;
            dropped.swap(m_queue);
            m_wakeUp.notify_all();
            // QThread::wait() alone would do, but ThreadSanitizer cannot see how it orders the worker's last steps
            // before the caller's next ones; the end of run() told under the lock it can see.
            if (!onWorker)
                m_drained.wait(locker, [this] { return !m_runPending || !isRunning(); });
        }
        if (!onWorker)
            wait();
    }

    bool isWorkerThread() const { return QThread::currentThread() == this; }
    bool isStopped() const { return m_stop.load(); }

protected:
    virtual void onThreadStarted() {}
    virtual void process(Item const& item) = 0;
    virtual void onThreadFinished() {}
    // Whether a full queue may drop the item to make room; any item may unless a derived class says otherwise.
    virtual bool isDroppable(Item const&) const { return true; }

    // For callers that test their own conditions and queue under the same lock.
    std::mutex& queueLock() const { return m_queueLock; }
    int queuedCountLocked() const { return static_cast<int>(m_queue.size()); }
    void appendLocked(Item item)
    {
        if (m_stop)
            return;
        // Only an item that may be dropped itself makes room: a control item never pushes out a frame.
        if (isDroppable(item) && static_cast<int>(m_queue.size()) >= m_maxQueueLength) {
            for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
                if (isDroppable(*it)) {
                    m_queue.erase(it);
                    break;
                }
            }
        }
        m_queue.push_back(std::move(item));
        m_wakeUp.notify_all();
    }

    void run() override
    {
        m_workerThreadId = QThread::currentThreadId();
        guarded([this] { onThreadStarted(); });
        std::unique_lock<std::mutex> locker(m_queueLock);
        for (;;) {
            m_wakeUp.wait(locker, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                break;
            Item item = std::move(m_queue.front());
            m_queue.pop_front();
            m_busy = true;
            locker.unlock();
            guarded([&] { process(item); });
            item = Item();
            locker.lock();
            m_busy = false;
            if (m_queue.empty())
                m_drained.notify_all();
        }
        locker.unlock();
        guarded([this] { onThreadFinished(); });
        locker.lock();
        m_runPending = false;
        m_drained.notify_all();
    }

    int const m_maxQueueLength;
    std::atomic<bool> m_stop{true};
    std::atomic<Qt::HANDLE> m_workerThreadId{nullptr};

private:
    // An exception never leaves the worker: the item is lost, the worker goes on with the next one.
    template <typename Code> static void guarded(Code&& code)
    {
        try {
            code();
        } catch (std::exception const& e) {
            qCritical() << "Worker thread:" << e.what();
        } catch (...) {
            qCritical() << "Worker thread: unknown exception";
        }
    }

    mutable std::mutex m_queueLock;
    std::condition_variable m_wakeUp;
    // Told when the worker has nothing left: the queue is empty and no item is being processed.
    std::condition_variable m_drained;
    std::deque<Item> m_queue;
    bool m_busy = false;
    // From startWorker() until run() has done everything, thread hooks included.
    bool m_runPending = false;
};

} // namespace core::media
