#pragma once

#include "libcore/media/desktop/desktop_frame.h"

#include <QRect>
#include <QSize>
#include <QVector>

namespace core::media::desktop {

// A source's handle on the capture of one part of the desktop: a display, a fixed area, a window, or an area it
// moves at will. Clients of the same target share one capture; a client starts paused and keeps, while paused,
// the frames it had when it paused. Any thread.
class ICaptureClient
{
public:
    virtual ~ICaptureClient() = default;

    // False once the target is gone for good (a closed window).
    virtual bool isValid() const = 0;
    // The requested rectangle of an area client; the null rectangle for displays and windows.
    virtual QRect area() const = 0;
    virtual void startCapturing() = 0;
    virtual void pauseCapturing() = 0;
    virtual QVector<DesktopFrame> currentFrames() const = 0;
    // The area's size when it is valid, else the size of the union of the current frames' rectangles.
    virtual QSize frameSize() const = 0;
    // A preview-only client asks only for the lower preview rate of a window capture.
    virtual bool isPreviewMode() const = 0;
    virtual void setPreviewMode(bool preview) = 0;
};

// An area client whose rectangle its holder moves, lock-free, on every frame.
class IDynamicAreaClient : public ICaptureClient
{
public:
    virtual void setArea(QRect const& area) = 0;
};

} // namespace core::media::desktop
