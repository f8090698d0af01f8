#pragma once

#include "ui/tools/clock/time_presenter.h"

#include <QColor>
#include <QImage>
#include <QMap>
#include <QString>
#include <QWidget>

#include <memory>

class QEvent;
class QVBoxLayout;

namespace ui::controls {
class LineEdit;
}

namespace ui::tools::clock {

// The arrow in front of a counter's time: up for the stopwatch, down for the timer, none otherwise.
enum ArrowDirection : int
{
    NoArrow = 0,
    Up = 1,
    Down = 2,
};

// The base of the time panel's pages: a collapsible section with the page's on/off switch in its header, and in
// its body the skin button, the colour button and the opacity in percent. The setters only show what they are
// given and emit none of the page's signals; the signals are the user's actions.
class TimeWidget : public QWidget
{
    Q_OBJECT

public:
    TimeWidget(bool expanded, QWidget* parent = nullptr);
    ~TimeWidget() override;

    void setTitle(QString const& title);
    void setActive(bool active);
    void setStyle(QString const& skinId, QImage const& preview);
    void activatedStyleChoice(QMap<QString, QImage> const& skins);
    // An invalid colour shows as opaque white.
    void setColor(QColor const& color);

    // For the tests and the pictures.
    bool isActive() const;
    QColor color() const;
    int opacity() const;
    QString currentStyle() const;

signals:
    void activate(bool active);
    void requestStyleChoice();
    void styleChosen(QString const& styleId);
    void changeColor(QColor const& color);
    void changeExpandState(bool expanded);

protected:
    QVBoxLayout* activeLayout() const;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The clock's page: the date after the time, 24- or 12-hour time, and the seconds.
class ClockWidget : public TimeWidget
{
    Q_OBJECT

public:
    explicit ClockWidget(bool expanded, QWidget* parent = nullptr);
    ~ClockWidget() override;

    void setDateFormat(DateRole const& role);
    void setTimeFormat(Period const& period);
    void setSecondsVisible(bool visible);

    // For the tests and the pictures.
    DateRole dateFormat() const;
    // The period whose button is lit; -1 for none.
    int timeFormat() const;
    bool secondsVisible() const;

signals:
    void changeDateFormat(ui::tools::clock::DateRole const& role);
    void changeTimeFormat(ui::tools::clock::Period const& period);
    void changeSecondsVisible(bool visible);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The hours:minutes:seconds field of a counter, 00:00:00 to 99:59:59. What the user types is told in seconds at
// each change (0 for a text that is no time); setTime shows a value without telling it.
class EditTime : public QWidget
{
    Q_OBJECT

public:
    explicit EditTime(ArrowDirection const& direction, QWidget* parent = nullptr);
    ~EditTime() override;

    void setTime(int seconds);
    int time() const;
    QString text() const;
    ui::controls::LineEdit* lineEdit() const;

signals:
    void edited(int seconds);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The page of the timer or the stopwatch: its time, a start/stop button and a reset button.
class TimerWidget : public TimeWidget
{
    Q_OBJECT

public:
    TimerWidget(ArrowDirection const& direction, bool expanded, QWidget* parent = nullptr);
    ~TimerWidget() override;

    void setSeconds(int seconds);
    void setState(bool started);

    // For the tests and the pictures.
    EditTime* timeField() const;
    bool isStarted() const;
    QString playToolTip() const;

signals:
    void changeSeconds(int seconds);
    void changeState();
    void resetState();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::clock
