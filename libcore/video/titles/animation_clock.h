#pragma once

#include <QElapsedTimer>

#include <memory>

namespace core::video::lower_third {

// The time base of a painter's animation runs. Read on the video thread while the painter draws and started on
// the user-interface thread; implementations must be safe to call from both. Tests hand in a clock they step.
class IAnimationClock
{
public:
    virtual ~IAnimationClock() = default;
    // Milliseconds on a monotonic scale with an arbitrary origin.
    virtual qint64 nowMs() const = 0;
};

// The monotonic clock of the system.
class SteadyAnimationClock final : public IAnimationClock
{
public:
    SteadyAnimationClock() { m_origin.start(); }
    qint64 nowMs() const override { return m_origin.elapsed(); }

private:
    QElapsedTimer m_origin;
};

inline std::shared_ptr<IAnimationClock> steadyAnimationClock()
{
    static auto const clock = std::make_shared<SteadyAnimationClock>();
    return clock;
}

} // namespace core::video::lower_third
