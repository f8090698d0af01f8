#pragma once

// The overlays' clock in tests: the wall-clock time and the monotonic count move only when the test says so.
// advance() fires every timer that falls due on the way, in time order, each at its due time, and delivers what
// their firing posted. Timers belong to the test's thread; the time itself may be read from any thread.

#include "libcore/video/interfaces/overlay_clock.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace test_support {

class SteppedOverlayClock : public core::video::IOverlayClock
{
public:
    explicit SteppedOverlayClock(QDateTime start = QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)))
        : m_start(std::move(start))
    {}

    QDateTime localTime() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_start.addMSecs(m_nowMs.load());
    }
    qint64 nowMs() const override { return m_nowMs.load(); }

    std::unique_ptr<core::video::IOverlayTimer> createTimer(std::function<void()> onTimeout) const override
    {
        auto* self = const_cast<SteppedOverlayClock*>(this);
        return std::make_unique<Timer>(self, std::move(onTimeout));
    }

    // The wall-clock time from now on; the monotonic count is not touched.
    void setLocalTime(QDateTime const& time)
    {
        QMutexLocker lock(&m_mutex);
        m_start = time.addMSecs(-m_nowMs.load());
    }

    // Moves the time on by `ms`, firing the timers due on the way.
    void advance(qint64 ms)
    {
        qint64 const target = m_nowMs.load() + ms;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* timer : m_timers) {
                if (timer->m_active && timer->m_dueMs <= target && (!next || timer->m_dueMs < next->m_dueMs)) {
                    next = timer;
                }
            }
            if (!next) {
                break;
            }
            m_nowMs = next->m_dueMs;
            next->m_dueMs += next->m_intervalMs;
            next->m_onTimeout();
            QCoreApplication::sendPostedEvents();
        }
        m_nowMs = target;
        QCoreApplication::sendPostedEvents();
    }

    // Moves the time on without firing anything: a tick that comes late.
    void jump(qint64 ms) { m_nowMs += ms; }

    int activeTimers() const
    {
        return int(std::count_if(m_timers.begin(), m_timers.end(), [](Timer* timer) { return timer->m_active; }));
    }

private:
    class Timer : public core::video::IOverlayTimer
    {
    public:
        Timer(SteppedOverlayClock* clock, std::function<void()> onTimeout)
            : m_clock(clock), m_onTimeout(std::move(onTimeout))
        {
            m_clock->m_timers.push_back(this);
        }
        ~Timer() override
        {
            auto& timers = m_clock->m_timers;
            timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
        }
        void start(int intervalMs) override
        {
            m_active = true;
            m_intervalMs = std::max(intervalMs, 1);
            m_dueMs = m_clock->m_nowMs.load() + m_intervalMs;
        }
        void stop() override { m_active = false; }
        bool isActive() const override { return m_active; }

    private:
        friend class SteppedOverlayClock;
        SteppedOverlayClock* m_clock;
        std::function<void()> m_onTimeout;
        qint64 m_dueMs = 0;
        qint64 m_intervalMs = 1;
        bool m_active = false;
    };

    mutable QMutex m_mutex;
    QDateTime m_start;
    std::atomic<qint64> m_nowMs{0};
    std::vector<Timer*> m_timers;
};

} // namespace test_support
