/*
 * Keeps the one clock shared by the gallery's animations, created on first use, read through
 * animationNow() and replaced through setAnimationClock().
 */
#include "ui/tools/gallery/media_info.h"

#include <chrono>
#include <utility>

namespace ui::tools::gallery {

namespace {

class SteadyAnimationClock : public AnimationClock
{
public:
    qint64 nowMs() override
    {
        using namespace std::chrono;
        // The steady clock never runs backwards, so the time since a stored loadTime cannot turn
        // negative.
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

std::shared_ptr<AnimationClock>& installedAnimationClock()
{
    static std::shared_ptr<AnimationClock> clock = std::make_shared<SteadyAnimationClock>();
    return clock;
}

} // namespace

qint64 animationNow()
{
    return installedAnimationClock()->nowMs();
}

void setAnimationClock(std::shared_ptr<AnimationClock> clock)
{
    installedAnimationClock() = clock ? std::move(clock) : std::make_shared<SteadyAnimationClock>();
}

} // namespace ui::tools::gallery
