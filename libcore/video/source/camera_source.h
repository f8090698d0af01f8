#pragma once

#include "libcore/video/source/duration_source.h"

namespace core::video::source::info {
class CameraInfo;
}

namespace core::media::camera {
class Camera;
}

namespace core::video::source {

// A physical camera in a layer. The source does not open the camera: it holds a client of the camera's hub, so
// every layer that shows the camera shares one capture session. It maps the hub's state onto the source states,
// draws the hub's latest frame through the crop, shows the camera's errors over the layer, and keeps its crop
// either in its descriptor or, when cropping at hub level, shared by every layer of the camera.
//
// Threads: construction, play, pause, the crop operations and drawForUser on the UI thread, with the camera
// explorer initialised; draw, currentFrame and frameSize on the video thread; state on any thread.
class Camera : public DurationSource
{
    Q_OBJECT

public:
    Camera(ICore* core, QSharedPointer<info::CameraInfo> info, int id);
    ~Camera() override;

    // Loading while the hub connects, ready once connected, failed otherwise (also after the hub's time-out).
    int state() const override;
    void play() override;
    // A paused camera shows the frame that was current when it paused.
    void pause() override;
    // Noise unless the hub connects or is connected and has a frame.
    void draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect) override;
    void drawForUser(QPainter* painter, QRectF const& rect) override;
    std::shared_ptr<media::IVideoSample> currentFrame() const override;
    // The size of the format the hub opened.
    QSize frameSize() const override;
    QRectF croppedRect() const override;
    void setCroppedRect(QRectF const& rect) override;
    bool isCroppedAtHubLevel() const override;
    void setCroppedAtHubLevel(bool cropped) override;

    // The text drawForUser shows for the camera's error, empty when it has none.
    QString errorMessage() const;
    media::camera::Camera* client() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::source
