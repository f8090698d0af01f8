#pragma once

// A step for a test to take from inside a modal loop (a menu's or a dialog's own), once what it waits for shows.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

namespace test_support {

// Runs the step on the UI thread as soon as the condition holds, polling from whatever event loop runs (a menu's or
// a dialog's own). Gives up after ten seconds, so that a missing window fails the test instead of hanging it.
class WhenReady : public QObject
{
public:
    WhenReady(std::function<bool()> ready, std::function<void()> step) : ready(std::move(ready)), step(std::move(step))
    {
        clock.start();
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, [this] {
            if (done)
                return;
            if (this->ready()) {
                done = true;
                timer.stop();
                this->step();
            } else if (clock.elapsed() > 10000) {
                timer.stop();
            }
        });
        timer.start();
    }

    bool ran() const { return done; }

private:
    std::function<bool()> ready;
    std::function<void()> step;
    QTimer timer;
    QElapsedTimer clock;
    bool done = false;
};

} // namespace test_support
