#pragma once

#include <QtGlobal>

#include <functional>

namespace ui::helpers::animation {

// Creates and destroys the process's one animation timer, which steps every running animated value every 20 ms.
// Called at the interface's start and end, on the UI thread.
void initializeAnimationManager();
void deinitializeAnimationManager();

// What the timer steps: an animated value that is running.
class BaseAnimated
{
public:
    virtual ~BaseAnimated() = default;
    // now is the manager's clock in milliseconds.
    virtual void step(qint64 now) = 0;
};

// Register and unregister with the manager, when there is one.
void startAnimation(BaseAnimated* animated);
void stopAnimation(BaseAnimated* animated);

// The timer behind the animated values. They register while they run and compute their value from the clock,
// so a late tick shows the right value rather than a slow animation.
class AnimationManager
{
public:
    static constexpr int tickMs = 20;

    // Null outside initializeAnimationManager() and deinitializeAnimationManager().
    static AnimationManager* instance();

    qint64 now() const;
    void start(BaseAnimated* animated);
    void stop(BaseAnimated* animated);
    bool isRunning(BaseAnimated const* animated) const;
    // Whether the 20 ms timer runs: only while some value animates.
    bool isTimerActive() const;

    // Tests run the animations on a clock of their own and step them themselves instead of waiting for the timer.
    void setClock(std::function<qint64()> clock);
    void step();

private:
    AnimationManager();
    ~AnimationManager();
    friend void initializeAnimationManager();
    friend void deinitializeAnimationManager();

    struct Impl;
    Impl* d;
};

} // namespace ui::helpers::animation
