#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/time/clock.h"
#include "libcore/video/time/i_time.h"
#include "libcore/video/time/stopwatch.h"
#include "libcore/video/time/timer.h"

#include <memory>

class QImage;
class QPainter;
class QRectF;

namespace core::video::mouse {
class Handler;
}

namespace core::video::time {

// The time overlay of one box: a clock, a timer and a stopwatch, drawn and shown together and stored as one
// settings object with the three as its children. A new one shows nothing until a member is enabled.
//
// Threads: draw() runs on the video thread, everything else on the thread that owns the object. No lock of its
// own: each member's dial guards what its drawing reads.
class Time : public ITime, public AppSettingsObject
{
public:
    // The members tick on `overlayClock`, the system's when none is given.
    explicit Time(std::shared_ptr<IOverlayClock> overlayClock = {});
    ~Time() override;

    Clock* clock() const override;
    Timer* timer() const override;
    Stopwatch* stopwatch() const override;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    // Clock, timer, stopwatch in that order, so the stopwatch lies on top (video thread).
    void draw(QImage* image);
    void drawForUser(QPainter* painter, QRectF const& previewRect) const;
    bool isFocused() const;
    void setSelect(bool selected);
    // True only when no member is enabled.
    bool isDisabled() const;
    void setVisible(bool visible);
    // True when any member is visible.
    bool isVisible() const;

    mouse::Handler* clockMouseHandler() const;
    mouse::Handler* timerMouseHandler() const;
    mouse::Handler* stopwatchMouseHandler() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::time
