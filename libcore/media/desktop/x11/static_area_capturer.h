#pragma once

#include "libcore/media/desktop/desktop_frame.h"

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QVector>

#include <memory>

namespace core::video {
class ICore;
class IPainter;
} // namespace core::video

namespace core::media::desktop::x11 {

// Captures a fixed rectangle of the screen and keeps, for every display the rectangle touches, the latest picture
// of that display's part with the rectangle of the desktop it shows. In display mode it captures one display (a
// display-local rectangle, or the whole display for an invalid one); in desktop mode a rectangle of the global
// desktop (the union of all displays for an invalid one), one display stream per display it touches, rebuilt
// whenever the arrangement of displays changes. All streams share one scale, so the parts of a capture spanning
// displays keep their proportions. Any thread.
class StaticAreaCapturer
{
public:
    enum class Mode
    {
        Display = 0,
        Desktop = 1,
    };

    // Desktop mode. The engine is not owned.
    StaticAreaCapturer(QRect const& area, video::ICore* core);
    // Display mode.
    StaticAreaCapturer(unsigned int displayId, QRect const& area, video::ICore* core);
    // Returns once no stream delivers any more.
    ~StaticAreaCapturer();
    StaticAreaCapturer(StaticAreaCapturer const&) = delete;
    StaticAreaCapturer& operator=(StaticAreaCapturer const&) = delete;

    // 0 in desktop mode.
    unsigned int displayID() const;
    // As given at construction.
    QRect area() const;

    // An upper bound of the whole capture's output size; the streams restart only when the scale it gives moves
    // by more than 0.0001.
    void setMaxResolutionHint(QSize const& size);
    void setCursorCaptured(bool captured);
    // The wanted frame rate, which becomes each stream's minimum frame time; 0 or less is unlimited.
    void setFPSHint(int fps);

    void start();
    // The streams stop delivering; the last frames stay.
    void stop();

    // One frame per display that has a picture, in ascending display id order.
    QVector<DesktopFrame> currentFrames() const;
    // currentFrames(); while started the streams then start afresh, so that the frames handed out are not the
    // ones the streams go on with.
    QVector<DesktopFrame> detachedCurrentFrames();

    // Draws the current frames into the target, each in its place within the capture rectangle; painted, when
    // given, receives the union of the painted rectangles (the null rectangle when nothing was painted).
    void draw(video::IPainter* painter, QRectF const& target, QRect* painted = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::desktop::x11
