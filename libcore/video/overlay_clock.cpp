/*
 * Implements the overlay clock interface on Qt's date, elapsed-time and timer classes, with
 * systemOverlayClock() handing out one shared instance.
 */
#include "libcore/video/interfaces/overlay_clock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace core::video {

namespace {

class SystemTimer final : public IOverlayTimer
{
public:
    explicit SystemTimer(std::function<void()> onTimeout)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        // The timer is not single-shot, so the callback repeats at each interval until stop(). The
        // connection ends when m_timer is destroyed with this object.
        QObject::connect(&m_timer, &QTimer::timeout, [callback = std::move(onTimeout)] { callback(); });
    }
    void start(int intervalMs) override { m_timer.start(intervalMs); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class SystemClock final : public IOverlayClock
{
public:
    SystemClock() { m_origin.start(); }
    QDateTime localTime() const override { return QDateTime::currentDateTime(); }
    // Milliseconds since this clock was constructed, so only differences between readings are
    // meaningful.
    qint64 nowMs() const override { return m_origin.elapsed(); }
    std::unique_ptr<IOverlayTimer> createTimer(std::function<void()> onTimeout) const override
    {
        return std::make_unique<SystemTimer>(std::move(onTimeout));
    }

private:
    QElapsedTimer m_origin;
};

} // namespace

std::shared_ptr<IOverlayClock> systemOverlayClock()
{
    static auto const clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace core::video
