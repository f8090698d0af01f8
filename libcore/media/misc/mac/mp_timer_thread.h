#pragma once

#include <QObject>

#include <memory>

class QThread;
class QTimer;

namespace core::media::misc::mac {

class MoviePlayer;

// The frame clock of a playing MoviePlayer: a thread of its own whose timer calls the player's
// onFrameTimerTick() once per period.
//
// Threads: start and stop from one thread at a time (the player's control threads), never from inside a tick.
// The timer lives on the timer thread, so the starting thread needs no event loop. stop() waits for the thread,
// so no tick runs after it returned; the destructor stops.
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
    MoviePlayer* m_player;
    std::shared_ptr<QThread> m_thread;
    std::shared_ptr<QTimer> m_timer;
};

} // namespace core::media::misc::mac
