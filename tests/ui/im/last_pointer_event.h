#pragma once

// When a widget last got the pointer: the call bar hides a set time after the last enter or movement it received,
// so a test measures from that event, not from when it asked the window system to move the pointer (which may come
// before or after the event, and on a loaded machine by more than the rounding of a timer).

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace im_test {

class LastPointerEvent : public QObject
{
public:
    explicit LastPointerEvent(QWidget* widget)
    {
        clock.start();
        widget->installEventFilter(this);
    }

    // Whether the widget got an enter or a movement since this was made.
    bool seen() const { return lastMs >= 0; }
    // Milliseconds since the last of them.
    qint64 elapsed() const { return clock.elapsed() - lastMs; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
            lastMs = clock.elapsed();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QElapsedTimer clock;
    qint64 lastMs = -1;
};

} // namespace im_test
