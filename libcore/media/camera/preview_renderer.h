#pragma once

#include <QString>

#include <memory>

class QPainter;
class QRect;

namespace core::video::render {
class IContext;
}

namespace core::media::camera {

// Paints one camera's live picture into a QPainter without a scene, for a view that shows a camera on its own. It
// holds a use of the camera's hub, so the camera stays open while it exists, but it is not a client of the hub and
// leaves the hub's preview mode alone.
//
// Threads: made, used and destroyed on the UI thread, with the explorer initialised.
class PreviewRenderer
{
public:
    // The context makes the textures, painter and downloader a GPU frame needs.
    PreviewRenderer(QString const& cameraName, std::shared_ptr<core::video::render::IContext> context);
    ~PreviewRenderer();

    PreviewRenderer(PreviewRenderer const&) = delete;
    PreviewRenderer& operator=(PreviewRenderer const&) = delete;

    // The hub's latest frame fitted into the rectangle and centred; nothing without a frame or for an empty
    // rectangle. A GPU frame larger than the fitted size is shrunk on the GPU before it is read back.
    void draw(QPainter& painter, QRect const& rect);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::camera
