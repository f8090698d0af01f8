#include "ui/controls/dropout_balloon.h"

#include "ui/platform/event/native_mouse_event_tracker.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace ui::controls::helpers {

DropoutBalloon::DropoutBalloon(QWidget* widget)
    : QObject(widget), widget(widget), timer(new QTimer(this)),
      tracker(new ui::platform::event::NativeMouseEventTracker())
{
    timer->setObjectName(QStringLiteral("dropoutTimer"));
    timer->setSingleShot(true);
    tracker->setParent(this);
    widget->installEventFilter(this);
    connect(timer, &QTimer::timeout, this, &DropoutBalloon::showBalloonIsNeeded);
    connect(tracker, &ui::platform::event::NativeMouseEventTracker::mouseMoved, this,
            &DropoutBalloon::onTrackedMouseMove, Qt::QueuedConnection);
}

DropoutBalloon::~DropoutBalloon()
{
    widget->removeEventFilter(this);
    delete tracker;
}

bool DropoutBalloon::isGeometricallyUnderMouse() const
{
    return widget->rect().contains(widget->mapFromGlobal(QCursor::pos()));
}

bool DropoutBalloon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget) {
        if (event->type() == QEvent::Enter) {
            timer->start(200);
            tracker->setTracking(true);
        } else if (event->type() == QEvent::Leave) {
            timer->stop();
        }
    }
    return QObject::eventFilter(watched, event);
}

void DropoutBalloon::onTrackedMouseMove()
{
    if (isGeometricallyUnderMouse())
        return;
    tracker->setTracking(false);
    // The platform did not report this leave (a popup took it); the widget's own leave handling sees it too.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
}

} // namespace ui::controls::helpers

#include "moc_dropout_balloon.cpp"
