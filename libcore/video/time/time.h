#pragma once

#include "libcore/data_storing/app_settings_object.h"

#include <memory>

class QImage;
class QPainter;
class QRectF;

namespace core::video::mouse {
class Handler;
}

namespace core::video::time {

class Display;

// The time overlay of one box: a clock, a timer and a stopwatch, drawn and shown together and stored as one
// settings object with the three as its children. A new one shows nothing until a display is enabled.
class Time : public AppSettingsObject
{
public:
    Time();
    ~Time() override;

    Display* clock() const;
    Display* timer() const;
    Display* stopwatch() const;

    // Clock, timer, stopwatch in that order, so the stopwatch lies on top (video thread).
    void draw(QImage* image);
    void drawForUser(QPainter* painter, QRectF const& previewRect) const;
    bool isFocused() const;
    void setSelect(bool selected);
    // True only when no display is enabled.
    bool isDisabled() const;
    void setVisible(bool visible);
    // True when any display is visible.
    bool isVisible() const;

    mouse::Handler* clockMouseHandler() const;
    mouse::Handler* timerMouseHandler() const;
    mouse::Handler* stopwatchMouseHandler() const;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::time
