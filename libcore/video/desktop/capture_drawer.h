#pragma once

#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <memory>

namespace core::media::desktop {
class ICaptureClient;
}

namespace core::video {
class ICore;
class IPainter;
} // namespace core::video

namespace core::video::desktop {

// Turns the frames of a desktop source's capture client into the pixels of its layer: the chosen part of the
// captured area, fitted into the layer with its aspect ratio kept and centred; noise until the very first frame
// has been drawn. Held by value inside each desktop source, which sets its client only while no draw runs.
class CaptureDrawer
{
public:
    CaptureDrawer();
    ~CaptureDrawer();
    CaptureDrawer(CaptureDrawer const&) = delete;
    CaptureDrawer& operator=(CaptureDrawer const&) = delete;

    // Neither pauses the old client nor starts the new one.
    void setClient(std::shared_ptr<media::desktop::ICaptureClient> client);
    media::desktop::ICaptureClient* client() const;

    // The source's wish: its client captures while the source wishes so and the engine it follows renders.
    void startCapturing();
    void pauseCapturing();
    // From now on the client captures only while the engine renders (ICore::isRendering): nothing is shown or taken
    // while it does not, and a capture costs a thread's copy and scaling of the desktop at the frame rate. Null
    // follows no engine. The drawer's capture control belongs to the engine's thread.
    void followEngine(ICore* engine);

    // crop is a fraction of the captured area; frameSize receives the shown part's size in desktop points and
    // drawnRect what the painter reports as touched. Without a client or a painter nothing is drawn or written.
    void drawCapturedFrames(IPainter* painter, QRectF const& target, QRectF const& crop, QSizeF* frameSize = nullptr,
                            QRect* drawnRect = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::desktop
