#pragma once

#include "platform/screen/image.h"

#include <cstdint>
#include <memory>

// The state and the pictures of one window for a capture that follows it over time. May be called from any thread
// and never throws.
namespace platform::screen {

struct WindowGeometry
{
    // The server knows the window.
    bool exists = false;
    // Mapped with all its ancestors, and not marked hidden (minimised) by the window manager.
    bool viewable = false;
    // The window's contents, inside its border and without any frame a window manager put round it, in root
    // window coordinates. Meaningful only when the window exists.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

WindowGeometry windowGeometry(std::uint32_t window);

// Takes pictures of one window over a server connection of its own. Where the server has Composite, the window
// is redirected off screen for the grabber's lifetime (automatically: it still shows on screen as before), so
// windows lying over it do not show in its pictures; the redirection ends with the connection. Without Composite
// the pictures are what the screen shows of the window. One thread at a time.
class WindowGrabber
{
public:
    explicit WindowGrabber(std::uint32_t window);
    ~WindowGrabber();
    WindowGrabber(WindowGrabber const&) = delete;
    WindowGrabber& operator=(WindowGrabber const&) = delete;

    // Whether the window's pictures come from its own off-screen picture.
    bool isRedirected() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::screen
