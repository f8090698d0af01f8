#pragma once

#include <QObject>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace core::media::misc::mac {

class MoviePlayer;

// The frame clock of a playing MoviePlayer: a thread of its own that calls the player's onFrameTimerTick() once
// per period, on a steady schedule (a late tick does not push the later ones back).
//
// Threads: start and stop from one thread at a time (the player's control threads), never from inside a tick.
// The thread waits on a condition variable rather than running a Qt event loop, so it needs no application
// object and the starting thread needs no event loop; it is a std::thread, whose join every checker sees. stop() wakes
// and joins the thread, so no tick runs after it returned; the destructor stops. Lock: the mutex guards the stop
// request only and is never held during a tick.
class MPTimerThread : public QObject
{
    Q_OBJECT

public:
    explicit MPTimerThread(MoviePlayer* player);
    ~MPTimerThread() override;

    MPTimerThread(MPTimerThread const&) = delete;
    MPTimerThread& operator=(MPTimerThread const&) = delete;

    // Milliseconds; a running timer is stopped first.
    void start(int period);
    void startFrameTimer(int period) { start(period); }
    void stop();
    void stopFrameTimer() { stop(); }

public slots:
    void onFrameTimerTick();

private:
    void run(int period);

    MoviePlayer* m_player;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
};

} // namespace core::media::misc::mac
