#pragma once

#include <QObject>

class QTimer;
class QWidget;

namespace ui::platform::event {
class NativeMouseEventTracker;
}

namespace ui::controls::helpers {

// Tells the owner of a widget when the pointer has rested over it long enough for a balloon to be wanted. A child
// and event filter of the widget it watches. While the pointer is over the widget it follows the window system's
// own mouse moves, and sends the widget the leave that a popup swallowed when the pointer turns out to be gone.
//
// Tests drive the rest through the child QTimer named "dropoutTimer" (single-shot, 200 ms) and the moves through
// the mouseMoved() signal of the child NativeMouseEventTracker.
class DropoutBalloon : public QObject
{
    Q_OBJECT

public:
    explicit DropoutBalloon(QWidget* widget);
    ~DropoutBalloon() override;

    // The pointer's position on the screen lies in the widget's rectangle.
    bool isGeometricallyUnderMouse() const;

signals:
    // The pointer has rested over the widget for 200 ms.
    void showBalloonIsNeeded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTrackedMouseMove();

    QWidget* widget;
    QTimer* timer;
    ui::platform::event::NativeMouseEventTracker* tracker;
};

} // namespace ui::controls::helpers
