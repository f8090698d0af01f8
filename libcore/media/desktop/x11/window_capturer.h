#pragma once

#include "libcore/media/desktop/desktop_frame.h"

#include <memory>

namespace core::video {
class ICore;
}

namespace core::media::desktop::x11 {

// Takes pictures of one application window (an X11 window id) on a thread of its own at a chosen rate, and keeps
// the latest one with the window's bounds on the desktop. A window that leaves the screen is shown by a black
// picture of its last size; a window that no longer exists stops the capturer for good, which isValid() then
// tells. On a GPU back-end the pictures are uploaded on the render task thread before they become current.
//
// Every operation may be called from any thread; none waits for the capture thread except the destructor.
class WindowCapturer
{
public:
    // The engine is not owned and must outlive the capturer. Starts the thread, idle until capturing is enabled.
    WindowCapturer(int windowId, video::ICore* core);
    ~WindowCapturer();
    WindowCapturer(WindowCapturer const&) = delete;
    WindowCapturer& operator=(WindowCapturer const&) = delete;

    bool isValid() const;
    // Pictures per second; 0 or less leaves the rate as it is (30 at first).
    void setFPSHint(int fps);
    void setCapturingEnabled(bool enabled);
    bool capturingEnabled() const;
    void setCursorCaptured(bool captured);
    // Five pictures a second, whatever the rate hint.
    void setPreviewMode(bool preview);
    // Ends capturing for good without waiting for the thread.
    void stop();
    // The latest picture and the window's bounds when it was taken; an empty sample before the first picture.
    DesktopFrame currentFrame() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::desktop::x11
