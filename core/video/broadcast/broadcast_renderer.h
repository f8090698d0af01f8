#pragma once

#include <QImage>

#include <functional>
#include <memory>

namespace core::video {

class ICore;

// The program's own virtual camera read back as any camera application reads it, for the full-screen output window:
// the camera node the extension publishes is found by its node.name (or its vendor) among the desktop's video
// sources and linked to a consumer stream of this process; the window paints the newest frame. No picture passes
// through the composition: what is shown is what other applications receive.
//
// While a renderer lives, the engine's full-screen flag is on, so that the virtual device hands the camera every
// composed frame even when no other application reads it. A renderer whose camera cannot be found or opened stays
// in place without a picture (the reason is logged); the flag stays on until it goes.
//
// Threads: made, asked and destroyed on the UI thread. The frames arrive on the reader's own thread, where
// `frameArrived` is called (it must only post to the UI thread); the newest frame is kept under a mutex of its own,
// held only to swap or copy the picture.
class BroadcastRenderer
{
public:
    // Whether the process may open the camera: 1 granted (always, outside a sandbox), 0 asked and `answer` called
    // later, -1 refused. Here the answer is always 1 and `answer` is never called.
    static int requestBroadcastRendererCreation(std::function<void(bool)> answer);

    // Turns the full-screen flag on, finds the camera and starts reading it at the engine's frame size (read again
    // whenever that size changes).
    BroadcastRenderer(ICore* core, std::function<void()> frameArrived);
    // Turns the flag off and lets go of the camera; no frameArrived call runs after it returns.
    ~BroadcastRenderer();
    BroadcastRenderer(BroadcastRenderer const&) = delete;
    BroadcastRenderer& operator=(BroadcastRenderer const&) = delete;

    // The newest frame (RGB32), null before the first and once the camera stopped sending.
    QImage currentFrame() const;
    // Whether the camera was found and its stream started.
    bool isReading() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video
