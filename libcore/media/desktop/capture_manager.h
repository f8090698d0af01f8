#pragma once

#include <QRect>
#include <QString>

#include <memory>

namespace core::video {
class ICore;
}

namespace core::media::desktop {

class ICaptureClient;
class IDynamicAreaClient;

// Hands out the capture clients of the desktop sources. Clients of the same display, area or window share one hub,
// and each hub owns exactly one capturer, so a target is captured once however many layers show it, and only while
// at least one of its clients captures. The clients own their hubs; the manager only knows them, so it may go
// before them. It follows the output resolution, the frame rate and the cursor setting, on its own thread, which
// must run an event loop (the UI thread).
class CaptureManager
{
public:
    // The engine is not owned and must outlive the manager.
    explicit CaptureManager(video::ICore* core);
    ~CaptureManager();
    CaptureManager(CaptureManager const&) = delete;
    CaptureManager& operator=(CaptureManager const&) = delete;

    // The whole of the display with that unique display name; empty when no display has it.
    std::shared_ptr<ICaptureClient> createMonitorClient(QString const& name);
    // A rectangle of the desktop in global points; the null rectangle is the whole desktop.
    std::shared_ptr<ICaptureClient> createStaticAreaClient(QRect const& area);
    // An area the holder moves with setArea, captured at full resolution.
    std::shared_ptr<IDynamicAreaClient> createDynamicAreaClient();
    // One window (an X11 window id); a window that does not exist gives a client that turns invalid.
    std::shared_ptr<ICaptureClient> createAppWindowClient(int windowId);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::desktop
