#pragma once

// A settings store transaction that another thread holds open, as a worker saving a batch does: the guards of the
// test's thread do not open while it lasts (they nest only on the thread that began the transaction), and what the
// test's thread writes meanwhile goes into it. It is rolled back (or, when asked, committed), and its thread ended,
// when the object goes.

#include "libcore/data_storing/app_settings_object.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace test_support {

class TransactionElsewhere
{
public:
    explicit TransactionElsewhere(bool commitAtEnd = false) : m_commit(commitAtEnd), m_thread([this] { hold(); })
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_begun; });
    }
    ~TransactionElsewhere()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ending = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    TransactionElsewhere(TransactionElsewhere const&) = delete;
    TransactionElsewhere& operator=(TransactionElsewhere const&) = delete;

    // Whether the other thread's guard opened the transaction.
    bool isOpen() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_open;
    }

private:
    void hold()
    {
        core::AppSettingsObject::TransactionGuard guard;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = guard.isOpen();
            m_begun = true;
        }
        m_changed.notify_all();
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_ending; });
        }
        if (m_commit)
            guard.commit();
    }

    bool const m_commit;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_begun = false;
    bool m_open = false;
    bool m_ending = false;
    std::thread m_thread;
};

} // namespace test_support
