#pragma once

#include "libcore/misc/tsan_annotations.h"

#include <QMutex>
#include <QReadWriteLock>

namespace core::misc {

// Scoped locks on a QReadWriteLock or a QMutex that also tell ThreadSanitizer what the lock orders.
//
// Two addresses inside the lock carry the edges: writers release on the first, readers on the second. A reader
// acquires the first (it sees what earlier writers did) and a writer acquires both (it sees what earlier writers and
// readers did), while two readers get no edge between them: they may really run at the same time, and a race
// between them must stay visible.
namespace detail {
inline void const* writerEdge(QReadWriteLock const& lock)
{
    return &lock;
}
inline void const* readerEdge(QReadWriteLock const& lock)
{
    return reinterpret_cast<char const*>(&lock) + 1;
}
} // namespace detail

class ReadLocker
{
public:
    explicit ReadLocker(QReadWriteLock& lock) : m_lock(lock)
    {
        m_lock.lockForRead();
        tsan::acquire(detail::writerEdge(m_lock));
    }
    ~ReadLocker()
    {
        tsan::release(detail::readerEdge(m_lock));
        m_lock.unlock();
    }

    ReadLocker(ReadLocker const&) = delete;
    ReadLocker& operator=(ReadLocker const&) = delete;

private:
    QReadWriteLock& m_lock;
};

class WriteLocker
{
public:
    explicit WriteLocker(QReadWriteLock& lock) : m_lock(lock)
    {
        m_lock.lockForWrite();
        tsan::acquire(detail::writerEdge(m_lock));
        tsan::acquire(detail::readerEdge(m_lock));
    }
    ~WriteLocker()
    {
        tsan::release(detail::writerEdge(m_lock));
        m_lock.unlock();
    }

    WriteLocker(WriteLocker const&) = delete;
    WriteLocker& operator=(WriteLocker const&) = delete;

private:
    QReadWriteLock& m_lock;
};

// A scoped lock on a QMutex with the edge of the mutex itself.
class MutexLocker
{
public:
    explicit MutexLocker(QMutex& mutex) : m_mutex(mutex)
    {
        m_mutex.lock();
        tsan::acquire(&m_mutex);
    }
    ~MutexLocker()
    {
        tsan::release(&m_mutex);
        m_mutex.unlock();
    }
    MutexLocker(MutexLocker const&) = delete;
    MutexLocker& operator=(MutexLocker const&) = delete;

private:
    QMutex& m_mutex;
};

} // namespace core::misc
