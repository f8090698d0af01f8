#include "libcore/video/source/duration_source.h"

#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/none_info.h"

#include <QElapsedTimer>

#include <limits>

namespace core::video::source {

struct DurationSource::Impl
{
    QSharedPointer<info::DurationInfo> info;
    bool paused = true;
    float position = 0.0f;
    Clock clock;
    // When the play timer was last restarted, by the clock; the timer is not running until the first restart.
    std::int64_t mark = 0;
    bool timing = false;

    void restartTimer()
    {
        mark = clock();
        timing = true;
    }

    // Adds the time since the last restart and restarts, so that play time is summed piece by piece on each read.
    void update(unsigned int duration)
    {
        std::int64_t const now = clock();
        std::int64_t const elapsed = timing ? now - mark : 0;
        mark = now;
        timing = true;
        float const value = float(elapsed) / float(duration) + position;
        // A NaN position set from outside becomes 0 here rather than staying NaN for good.
        position = value >= 0.0f ? (value <= 1.0f ? value : 1.0f) : 0.0f;
    }
};

namespace {

DurationSource::Clock steadyClock()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return std::int64_t(timer->elapsed()); };
}

} // namespace

DurationSource::DurationSource(ICore* core, QSharedPointer<info::DurationInfo> info, int id)
    : Source(core, info, id), d(std::make_unique<Impl>())
{
    d->info = std::move(info);
    d->clock = steadyClock();
}

DurationSource::~DurationSource() = default;

void DurationSource::play()
{
    if (!d->paused)
        return;
    d->paused = false;
    d->restartTimer();
}

void DurationSource::pause()
{
    unsigned int const duration = this->duration();
    if (duration == 0)
        d->position = 0.0f;
    else if (!d->paused)
        d->update(duration);
    d->paused = true;
}

bool DurationSource::isPaused() const
{
    return d->paused;
}

unsigned int DurationSource::duration() const
{
    if (!d->info)
        return 0;
    std::int64_t const seconds = d->info->duration().count();
    constexpr std::int64_t largest = std::numeric_limits<unsigned int>::max();
    if (seconds <= 0)
        return 0;
    if (seconds > largest / 1000)
        return std::numeric_limits<unsigned int>::max();
    return static_cast<unsigned int>(seconds * 1000);
}

void DurationSource::setPosition(float position)
{
    d->position = position;
    d->restartTimer();
}

float DurationSource::position() const
{
    unsigned int const duration = this->duration();
    if (duration == 0) {
        d->position = 0.0f;
        return 0.0f;
    }
    if (!d->paused)
        d->update(duration);
    return d->position;
}

void DurationSource::setClock(Clock clock)
{
    d->clock = clock ? std::move(clock) : steadyClock();
    d->timing = false;
}

} // namespace core::video::source

#include "moc_duration_source.cpp"
