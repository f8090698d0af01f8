#pragma once

#include <QColor>
#include <QImage>
#include <QMap>
#include <QString>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::clock {

// The three overlays of a time object.
enum TimeType : int
{
    Clock = 0,
    Timer = 1,
    Stopwatch = 2,
};

// Which date follows the clock's time; the numbers are those the engine keeps.
enum DateRole : int
{
    None = 0,
    DDMMYY = 1,
    MMDDYY = 2,
    DDMMYYYY = 3,
    MMDDYYYY = 4,
};

enum Period : int
{
    TwelveHour = 0,
    TwentyFourHour = 1,
};

// What the time panel's presenter drives. A type other than the three is never sent.
class ITimeView
{
public:
    // Builds the widgets; the scene ID keys the pages' stored state (-1: nothing is stored).
    virtual void init(int boxId) = 0;
    virtual void setActive(TimeType const& type, bool active) = 0;
    // Opens the page's skin list: skin id to its picture (null while it is drawn).
    virtual void activatedStyleChoice(TimeType const& type, QMap<QString, QImage> const& skins) = 0;
    virtual void setStyle(TimeType const& type, QString const& skinId, QImage const& thumbnail) = 0;
    // The alpha is the opacity.
    virtual void setColor(TimeType const& type, QColor const& color) = 0;
    virtual void setDateFormat(DateRole const& role) = 0;
    virtual void setTimeFormat(Period const& period) = 0;
    virtual void setSecondsVisible(bool visible) = 0;
    // The timer and the stopwatch only.
    virtual void setSeconds(TimeType const& type, int seconds) = 0;
    virtual void setState(TimeType const& type, bool started) = 0;
    // The time object left its scene: the panel has nothing left to edit.
    virtual void objectRemoved() = 0;

protected:
    ~ITimeView() = default;
};

// The time panel's logic over the Objects facade: pushes the time object's state into the view at start and on
// every change the facade reports, and turns each user action into one facade command. It names the object by the
// facade's ID only, so a panel that outlives its object acts on nothing: the facade refuses, and the view is told
// the object left. Without facades (a null pointer) the view is built and nothing is shown or driven.
//
// The view's values change only when the engine reports back, never on the user's action itself, so a refused
// action (a timer started at 0) leaves the view showing the engine's state. UI thread only.
class TimePresenter
{
public:
    TimePresenter(ITimeView* view, core::facade::Facades* core, int objectId);
    virtual ~TimePresenter();

    // Ends the editing of the selected overlay object.
    void stopEdit();
    void changeVisible(TimeType const& type, bool visible);
    void requestStyleChoice(TimeType const& type);
    void styleChosen(TimeType const& type, QString const& skinId);
    void changeColor(TimeType const& type, QColor const& color);
    // Timer and stopwatch: the seconds they count from; the clock ignores these three.
    void changeTimerSeconds(TimeType const& type, int seconds);
    // Stops a running counter, starts a stopped one.
    void changeTimerState(TimeType const& type);
    void resetTimerState(TimeType const& type);
    // Each changes that one field of the clock's format.
    void changeClockDateFormat(DateRole const& role);
    void changeClockTimeFormat(Period const& period);
    void changeClockSecondsVisible(bool visible);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::clock
