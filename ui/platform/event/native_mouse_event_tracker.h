#pragma once

#include <QObject>

#include <memory>

namespace ui::platform::event {

// Reports every mouse move, button press and button release the application receives from the window system,
// whatever window it is aimed at, without taking the events. Controls with hover looks track while they are shown,
// because a popup can swallow the leave event that Qt would send them. Off at first; UI thread only.
//
// On X11 the events are the core and XInput 2 pointer events of the xcb connection; other window systems deliver
// no native events that this reads, and the tracker stays silent there.
class NativeMouseEventTracker : public QObject
{
    Q_OBJECT

public:
    NativeMouseEventTracker();
    ~NativeMouseEventTracker() override;

    // Installs or removes the application-wide filter; without an application object it stays off.
    void setTracking(bool tracking);
    bool isTracking() const;

signals:
    void mouseMoved();
    void mousePressed();
    void mouseReleased();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::platform::event
