#include "libcore/video/source/camera_source.h"

#include "libcore/media/camera/camera.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/pixel_format.h"
#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/source/croppable_source_impl.h"
#include "libcore/video/source/info/camera_info.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstdio>

namespace core::video::source {
namespace {

// The client's connection states.
constexpr int kClientConnecting = 0;
constexpr int kClientFailed = 1;
constexpr int kClientConnected = 2;

QString errorText(media::Error error)
{
    switch (error) {
    case media::Error::DeviceNotConnected:
        return QCoreApplication::translate("Camera", "Camera not connected.");
    case media::Error::DeviceWasDisconnected:
        return QCoreApplication::translate("Camera", "Camera disconnected.");
    case media::Error::DeviceInUse:
        return QCoreApplication::translate("Camera", "Camera is busy.");
    case media::Error::Timeout:
        return QCoreApplication::translate("Camera", "Timeout.");
    case media::Error::NotAuthorizedToUseDevice:
        return QCoreApplication::translate("Camera", "Vezmora is not allowed to access this device.");
    case media::Error::Unknown:
        return QCoreApplication::translate("Camera", "Unknown error.");
    default:
        return {};
    }
}

} // namespace

struct Camera::Impl : public QObject, public CroppableSourceImpl
{
    Impl(info::CropInfo* cropInfo, Camera* source, QString const& cameraName)
        : CroppableSourceImpl(cropInfo), owner(source), client(std::make_unique<media::camera::Camera>(cameraName))
    {}

    // When the hub stops sharing its crop, each layer keeps the crop that was shared, so no picture jumps.
    void onCroppedAtHubLevelChanged(bool cropped, QRectF const& rect)
    {
        if (!cropped)
            CroppableSourceImpl::setCroppedRect(rect);
    }

    // A layer that is not the one shown only previews the camera.
    void onSourceActiveChanged(bool active) { client->setPreviewMode(!active); }

    Camera* const owner;
    std::unique_ptr<media::camera::Camera> const client;
};

Camera::Camera(ICore* core, QSharedPointer<info::CameraInfo> info, int id)
    : DurationSource(core, info, id),
      d(std::make_unique<Impl>(info ? info->cropInfo() : nullptr, this, info ? info->name() : QString()))
{
    Impl* const impl = d.get();
    // The camera's hub reports the sharing to every layer of the camera, so that each source reports it on too.
    QObject::connect(d->client.get(), &media::camera::Camera::croppedAtHubLevelChanged, impl,
                     [this, impl](bool cropped, QRectF const& rect) {
                         impl->onCroppedAtHubLevelChanged(cropped, rect);
                         emit croppedAtHubLevelChanged();
                     });
    QObject::connect(this, &Source::activeChanged, impl, [impl](bool active) { impl->onSourceActiveChanged(active); });
    d->client->setPreviewMode(!isActive());
    qDebug("core::video::source::Camera::Camera()");
    std::fflush(stderr);
}

Camera::~Camera()
{
    // The client goes first: leaving the hub is what lets the explorer close the camera.
    d.reset();
    qDebug("core::video::source::Camera::~Camera()");
    std::fflush(stdout);
}

int Camera::state() const
{
    switch (d->client->state()) {
    case kClientConnecting:
        return Loading;
    case kClientConnected:
        return Ready;
    case kClientFailed:
    default:
        return Failed;
    }
}

void Camera::play()
{
    d->client->play();
    DurationSource::play();
}

void Camera::pause()
{
    d->client->pause();
    DurationSource::pause();
}

void Camera::draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect)
{
    int const clientState = d->client->state();
    std::shared_ptr<media::IVideoSample> const frame =
        clientState == kClientConnecting || clientState == kClientConnected ? d->client->currentSample() : nullptr;
    if (!frame) {
        if (painter)
            painter->drawNoise(target, paintedRect);
        return;
    }
    drawCroppedFrame(painter, target, frame, croppedRect(), sourceSize, paintedRect);
}

void Camera::drawForUser(QPainter* painter, QRectF const& rect)
{
    QString const text = errorMessage();
    if (!text.isEmpty())
        drawMessage(painter, rect, text);
}

QString Camera::errorMessage() const
{
    return errorText(d->client->error());
}

media::camera::Camera* Camera::client() const
{
    return d->client.get();
}

std::shared_ptr<media::IVideoSample> Camera::currentFrame() const
{
    return d->client->currentSample();
}

QSize Camera::frameSize() const
{
    return d->client->resolution();
}

QRectF Camera::croppedRect() const
{
    if (d->client->isCroppedAtHubLevel())
        return d->client->croppedRect();
    return d->CroppableSourceImpl::croppedRect();
}

void Camera::setCroppedRect(QRectF const& rect)
{
    if (d->client->isCroppedAtHubLevel())
        d->client->setCroppedRect(rect);
    else
        d->CroppableSourceImpl::setCroppedRect(rect);
}

bool Camera::isCroppedAtHubLevel() const
{
    return d->client->isCroppedAtHubLevel();
}

void Camera::setCroppedAtHubLevel(bool cropped)
{
    if (cropped == d->client->isCroppedAtHubLevel())
        return;
    // The shared crop starts as this layer's, so the picture does not jump.
    if (cropped)
        d->client->setCroppedRect(d->CroppableSourceImpl::croppedRect());
    // The hub reports it back to every source of the camera, this one included.
    d->client->setCroppedAtHubLevel(cropped);
}

} // namespace core::video::source

#include "moc_camera_source.cpp"
