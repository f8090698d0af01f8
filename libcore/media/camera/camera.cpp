/*
 * Gives one user of a camera its own pause state and preview flag on top of a Hub obtained from
 * Explorer. State, error, resolution and cropping are the hub's, so a crop set here is set on the
 * hub itself, while pausing just changes what this object's currentSample() returns.
 */
#include "libcore/media/camera/camera.h"

#include "libcore/media/camera/explorer.h"
#include "libcore/media/camera/hub.h"
#include "libcore/media/i_video_sample.h"


#include <atomic>
#include <mutex>

namespace core::media::camera {

struct Camera::Impl
{
    Camera* owner = nullptr;
    QString cameraName;
    bool paused = false;
    std::shared_ptr<IVideoSample> frozenSample;
    std::atomic<bool> previewMode{false};
    // Guards paused and the frozen sample: the video thread reads them while the UI pauses and plays.
    mutable std::mutex mutex;
    // Obtained from Explorer::connectToCamera() and given back through deleteConnection(); Impl
    // does not delete it.
    Hub* hub = nullptr;
};

Camera::Camera(QString const& cameraName) : d(std::make_unique<Impl>())
{
    d->owner = this;
    d->cameraName = cameraName;
    d->hub = Explorer::instance()->connectToCamera(cameraName);
    d->hub->addClient(this);
    // Direct, so the forwarded signal is emitted on whichever thread the hub emits it from.
    QObject::connect(d->hub, &Hub::croppedAtHubLevelChanged, this, &Camera::croppedAtHubLevelChanged,
                     Qt::DirectConnection);
}

Camera::~Camera()
{
    if (!d->hub)
        return;
    // Forwarding stops and the client is removed while the hub is still connected; the connection
    // is given up last.
    QObject::disconnect(d->hub, nullptr, this, nullptr);
    d->hub->removeClient(this);
    Explorer::instance()->deleteConnection(d->hub);
}

QString Camera::cameraName() const
{
    return d->hub->cameraName();
}

int Camera::state() const
{
    return d->hub->state();
}

Error Camera::error() const
{
    return d->hub->error();
}

void Camera::play()
{
    // The flag alone is read without the lock: play and pause come from one thread.
    if (!d->paused)
        return;
    std::lock_guard<std::mutex> lock(d->mutex);
    d->paused = false;
    d->frozenSample.reset();
}

void Camera::pause()
{
    if (d->paused)
        return;
    // Fetched before locking, so the mutex is not held during the hub call.
    std::shared_ptr<IVideoSample> const sample = d->hub->currentSample();
    std::lock_guard<std::mutex> lock(d->mutex);
    d->paused = true;
    d->frozenSample = sample;
}

bool Camera::isPaused() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->paused;
}

std::shared_ptr<IVideoSample> Camera::currentSample() const
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // If the hub had no sample at the moment of pausing, this stays null until play() and does
        // not fall back to live frames.
        if (d->paused)
            return d->frozenSample;
    }
    return d->hub->currentSample();
}

QSize Camera::resolution() const
{
    return d->hub->actualCameraFormat().resolution;
}

QRectF Camera::croppedRect() const
{
    return d->hub->croppedRect();
}

void Camera::setCroppedRect(QRectF const& rect)
{
    d->hub->setCroppedRect(rect);
}

bool Camera::isCroppedAtHubLevel() const
{
    return d->hub->isCroppedAtHubLevel();
}

void Camera::setCroppedAtHubLevel(bool cropped)
{
    d->hub->setCroppedAtHubLevel(cropped);
}

bool Camera::isPreviewMode() const
{
    return d->previewMode.load();
}

void Camera::setPreviewMode(bool previewMode)
{
    // exchange returns the old value, so setting the same mode twice in a row emits at most once.
    if (d->previewMode.exchange(previewMode) != previewMode)
        emit previewModeChanged(previewMode);
}

Hub* Camera::hub() const
{
    return d->hub;
}

} // namespace core::media::camera

#include "moc_camera.cpp"
