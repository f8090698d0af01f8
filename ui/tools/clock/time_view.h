#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::settings {
class PropertyWidgetSettings;
}

namespace ui::tools::clock {

class ClockWidget;
class TimerWidget;

// The time tool panel of one time object (by the Objects facade's ID): a header with a back button and the title
// "Time" over three collapsible pages, the clock, the stopwatch and the timer. Which pages the user left open is
// kept per scene in the stored settings; a first opening for a scene shows the clock open and records all three as
// open for the next time. When the object leaves its scene the panel empties: its pages go out of view and it
// drives nothing.
//
// Without facades the pages are built and drive nothing; without settings the open pages are not kept. UI thread
// only.
class TimeView : public QWidget
{
    Q_OBJECT

public:
    TimeView(core::facade::Facades* core, int objectId, ui::settings::PropertyWidgetSettings* settings,
             QWidget* parent = nullptr);
    ~TimeView() override;

    // For the tests and the pictures.
    ClockWidget* clockPage() const;
    TimerWidget* timerPage() const;
    TimerWidget* stopwatchPage() const;
    // Whether the object left its scene and the panel shows nothing.
    bool isEmptied() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::clock
