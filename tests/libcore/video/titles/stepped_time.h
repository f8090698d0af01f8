#pragma once

// The clock of the title tests: it drives the painters' animations and the activation manager's timers, and moves
// only when the test says so. advance() fires every timer that falls due on the way, in order, and delivers what
// their firing queued. The time is read by painters on a video thread too.

#include "libcore/video/titles/activation_deactivation_manager.h"
#include "libcore/video/titles/animation_clock.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace titles_test {

class SteppedTime : public core::video::lower_third::IAnimationClock
{
public:
    class Timer : public core::video::lower_third::IActivationTimer
    {
    public:
        explicit Timer(SteppedTime* time) : m_time(time) { m_time->m_timers.push_back(this); }
        ~Timer() override
        {
            auto& timers = m_time->m_timers;
            timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
        }
        void start(int intervalMs) override
        {
            m_active = true;
            m_dueMs = m_time->m_nowMs + intervalMs;
        }
        void stop() override { m_active = false; }
        bool isActive() const override { return m_active; }

    private:
        friend class SteppedTime;
        SteppedTime* m_time;
        qint64 m_dueMs = 0;
        bool m_active = false;
    };

    // Read by painters on the video thread too.
    qint64 nowMs() const override { return m_nowMs.load(); }

    core::video::lower_third::ActivationTimerFactory timerFactory()
    {
        return [this] { return std::make_unique<Timer>(this); };
    }

    void advance(qint64 ms)
    {
        qint64 const target = m_nowMs + ms;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* timer : m_timers) {
                if (timer->m_active && timer->m_dueMs <= target && (!next || timer->m_dueMs < next->m_dueMs))
                    next = timer;
            }
            if (!next)
                break;
            m_nowMs = next->m_dueMs;
            next->m_active = false;
            emit next->timeout();
            QCoreApplication::sendPostedEvents();
        }
        m_nowMs = target;
    }

private:
    std::atomic<qint64> m_nowMs{1000};
    std::vector<Timer*> m_timers;
};

} // namespace titles_test
