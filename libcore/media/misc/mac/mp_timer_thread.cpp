/*
 * Drives a player from a worker thread that sleeps until a deadline, ticks, then moves the
 * deadline on. Starting first stops any earlier worker, and a flag under the mutex ends the loop.
 */
#include "libcore/media/misc/mac/mp_timer_thread.h"

#include "libcore/media/misc/mac/movie_player.h"

#include <QDebug>

#include <chrono>
#include <exception>

namespace core::media::misc::mac {

MPTimerThread::MPTimerThread(MoviePlayer* player) : m_player(player) {}

MPTimerThread::~MPTimerThread()
{
    stop();
}

void MPTimerThread::start(int period)
{
    stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Still set from an earlier stop; the new thread would otherwise return at its first wait.
        m_stop = false;
    }
    int const p = period > 0 ? period : 1;
    m_thread = std::thread([this, p] { run(p); });
}

void MPTimerThread::stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void MPTimerThread::run(int period)
{
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now() + std::chrono::milliseconds(period);
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // The flag is tested before sleeping, so a stop requested during a tick ends the loop
        // here.
        if (m_wake.wait_until(lock, next, [this] { return m_stop; }))
            return;
        lock.unlock();
        onFrameTimerTick();
        lock.lock();
        // Counted from the deadline: with period 20, a tick due at 100 and done at 107 is followed
        // by 120.
        next += std::chrono::milliseconds(period);
        // After a long stall the schedule starts afresh instead of firing the missed ticks at once.
        if (next < Clock::now())
            next = Clock::now() + std::chrono::milliseconds(period);
    }
}

void MPTimerThread::onFrameTimerTick()
{
    // An exception leaving the thread function would terminate the process.
    try {
        if (m_player)
            m_player->onFrameTimerTick();
    } catch (std::exception const& e) {
        qDebug() << "Movie player tick failed:" << e.what();
    }
}

} // namespace core::media::misc::mac

#include "moc_mp_timer_thread.cpp"
