#pragma once

#include "libcore/media/pixel_format.h"

#include <QObject>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::media::camera {

class Hub;

// One user's handle on a camera, as a rule one camera layer. Every handle of a camera shares the camera's hub, and
// so its capture session; a handle can pause on its own by keeping the frame it last saw, and says whether it shows
// the camera live or only previews it. Everything else is the hub's.
//
// Threads: made and destroyed on the UI thread (the explorer's); currentSample from any thread, play and pause from
// one thread at a time.
class Camera : public QObject
{
    Q_OBJECT

public:
    // Takes a use of the camera's hub from the explorer, which must be initialised.
    explicit Camera(QString const& cameraName);
    // Gives the use back; the last one closes the camera.
    ~Camera() override;

    Camera(Camera const&) = delete;
    Camera& operator=(Camera const&) = delete;

    QString cameraName() const;
    int state() const;
    core::media::Error error() const;

    void play();
    // Keeps the hub's current frame, which may be none yet; a second pause keeps the first frame.
    void pause();
    bool isPaused() const;
    // The kept frame while paused, the hub's latest otherwise; may be empty.
    std::shared_ptr<core::media::IVideoSample> currentSample() const;
    // The size of the format the hub opened.
    QSize resolution() const;

    QRectF croppedRect() const;
    void setCroppedRect(QRectF const& rect);
    bool isCroppedAtHubLevel() const;
    void setCroppedAtHubLevel(bool cropped);

    bool isPreviewMode() const;
    void setPreviewMode(bool previewMode);

    Hub* hub() const;

signals:
    void croppedAtHubLevelChanged(bool croppedAtHubLevel, QRectF const& rect);
    void previewModeChanged(bool isPreviewMode);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::camera
