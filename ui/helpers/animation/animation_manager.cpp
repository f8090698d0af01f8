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
    QVector<IAnimated*> running;
};

AnimationManager::AnimationManager() : d(new Impl)
{
    d->elapsed.start();
    d->timer.setInterval(tickMs);
    d->timer.setTimerType(Qt::PreciseTimer);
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

void AnimationManager::start(IAnimated* animated)
{
    if (!d->running.contains(animated))
        d->running.append(animated);
    if (!d->timer.isActive())
        d->timer.start();
}

void AnimationManager::stop(IAnimated* animated)
{
    d->running.removeAll(animated);
    // An idle interface wakes nobody up every 20 ms.
    if (d->running.isEmpty())
        d->timer.stop();
}

bool AnimationManager::isRunning(IAnimated const* animated) const
{
    return d->running.contains(const_cast<IAnimated*>(animated));
}

void AnimationManager::setClock(std::function<qint64()> clock)
{
    d->clock = std::move(clock);
}

void AnimationManager::step()
{
    qint64 const time = now();
    // A step may finish its animation, or start or stop others from a slot: walk a copy, and skip what has been
    // stopped meanwhile.
    QVector<IAnimated*> const running = d->running;
    for (IAnimated* animated : running) {
        if (d->running.contains(animated))
            animated->step(time);
    }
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
