#include "ui/helpers/animation/animation_manager.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QVector>

namespace ui::helpers::animation {

namespace {
AnimationManager* theManager = nullptr;
}

struct AnimationManager::Impl
{
    QTimer timer;
    QElapsedTimer elapsed;
    std::function<qint64()> clock;
    QVector<BaseAnimated*> running;
    // The entry being stepped during a tick, -1 outside one.
    int cursor = -1;
};

AnimationManager::AnimationManager() : d(new Impl)
{
    d->elapsed.start();
    d->timer.setInterval(tickMs);
    // Fifty steps a second need no precision; a coarse timer lets the system group wake-ups.
    d->timer.setTimerType(Qt::CoarseTimer);
    QObject::connect(&d->timer, &QTimer::timeout, [this] { step(); });
}

AnimationManager::~AnimationManager()
{
    delete d;
}

AnimationManager* AnimationManager::instance()
{
    return theManager;
}

qint64 AnimationManager::now() const
{
    return d->clock ? d->clock() : d->elapsed.elapsed();
}

void AnimationManager::start(BaseAnimated* animated)
{
    if (!d->running.contains(animated))
        d->running.append(animated);
    if (!d->timer.isActive())
        d->timer.start();
}

void AnimationManager::stop(BaseAnimated* animated)
{
    int const index = d->running.indexOf(animated);
    if (index < 0)
        return;
    // An entry removed at or before the one being stepped moves the rest down: the cursor follows, so that the
    // tick neither skips nor repeats an entry.
    if (d->cursor >= index)
        --d->cursor;
    d->running.remove(index);
    // An idle interface wakes nobody up every 20 ms.
    if (d->running.isEmpty())
        d->timer.stop();
}

bool AnimationManager::isRunning(BaseAnimated const* animated) const
{
    return d->running.contains(const_cast<BaseAnimated*>(animated));
}

void AnimationManager::setClock(std::function<qint64()> clock)
{
    d->clock = std::move(clock);
}

bool AnimationManager::isTimerActive() const
{
    return d->timer.isActive();
}

void AnimationManager::step()
{
    qint64 const time = now();
    // A step may finish its animation, or start or stop others from a slot. A value started during the tick is
    // appended and stepped in it too; stop() keeps the cursor on the entry behind the one removed.
    for (d->cursor = 0; d->cursor < d->running.size(); ++d->cursor)
        d->running.at(d->cursor)->step(time);
    d->cursor = -1;
}

void startAnimation(BaseAnimated* animated)
{
    if (AnimationManager* const manager = AnimationManager::instance())
        manager->start(animated);
}

void stopAnimation(BaseAnimated* animated)
{
    if (AnimationManager* const manager = AnimationManager::instance())
        manager->stop(animated);
}

void initializeAnimationManager()
{
    if (!theManager)
        theManager = new AnimationManager;
}

void deinitializeAnimationManager()
{
    delete theManager;
    theManager = nullptr;
}

} // namespace ui::helpers::animation
