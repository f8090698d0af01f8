#include "libcore/video/source/ip_camera_source.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/ip_camera/connector.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/settings.h"
#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/source/info/ip_camera_info.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>
#include <mutex>

#include <algorithm>
#include <stdexcept>

namespace core::video::source {

namespace {

using ClientPointer = QSharedPointer<media::ip_camera::IHubClient>;

// The connection request from the camera's settings entry; a camera that is no longer in the settings gets the
// default entry, whose empty address fails.
media::ip_camera::Description describeCamera(QString const& cameraName, QString* url)
{
    settings::IPCameraDescriptor entry;
    if (settings::Settings* const root = settings::globalSettings())
        entry = root->ipcamera()->camera(cameraName);
    media::ip_camera::Description description;
    description.name = entry.name;
    description.url = entry.url;
    if (entry.authorization) {
        description.login = entry.login;
        description.password = entry.password;
    }
    description.bufferTimeMs = entry.timeBufferMs;
    description.useTcp = entry.streamUsingTCP;
    if (url)
        *url = entry.url;
    return description;
}

ClientPointer connectClient(media::ip_camera::Description const& description, ICore* core)
{
    try {
        return media::ip_camera::connectToCamera(description, core);
    } catch (std::exception const& failure) {
        // No connector (the engine root is not up, or is going): the layer shows the camera as failed.
        VZ_LOG(P7::Error, vz::log::Channel::IpCamera)
            << "No IP-camera client for \"" << description.name << "\": " << failure.what();
        return {};
    }
}

} // namespace

struct IPCamera::Impl
{
    ICore* core = nullptr;
    QString cameraName;
    mutable std::mutex mutex; // guards url, client, pending and pendingUrl
    QString url;
    ClientPointer client;
    // A fresh try at a failed camera. It becomes the client once it plays; until then the layer keeps showing the
    // failed one, so that tries at a camera that stays away change nothing for it.
    ClientPointer pending;
    QString pendingUrl;
    QTimer retry;
    QTimer watch; // looks at the pending try until it plays or fails

    ClientPointer current() const
    {
        std::unique_lock<std::mutex> lock(mutex);
        return client;
    }

    // The current client and the pending try, for play and pause, which reach both.
    std::pair<ClientPointer, ClientPointer> both() const
    {
        std::unique_lock<std::mutex> lock(mutex);
        return {client, pending};
    }

    void retryIfFailed()
    {
        auto const [now, tried] = both();
        if (tried || (now && now->state() != media::StreamState::Failed))
            return;
        QString newUrl;
        media::ip_camera::Description const description = describeCamera(cameraName, &newUrl);
        ClientPointer const fresh = connectClient(description, core);
        if (!fresh)
            return;
        if (now && now->isPaused())
            fresh->pause();
        {
            std::unique_lock<std::mutex> lock(mutex);
            pending = fresh;
            pendingUrl = newUrl;
        }
        watch.start();
        watchPending();
    }

    // On the source's thread, as retryIfFailed, which alone makes a pending try.
    void watchPending()
    {
        ClientPointer const tried = both().second;
        media::StreamState const state = tried ? tried->state() : media::StreamState::Failed;
        if (state != media::StreamState::Playing && state != media::StreamState::Failed)
            return;
        watch.stop();
        ClientPointer gone; // released outside the lock
        std::unique_lock<std::mutex> lock(mutex);
        gone.swap(pending);
        if (state == media::StreamState::Playing) {
            client.swap(gone);
            url = pendingUrl;
        }
        // A failed try is only dropped: the next retry tries again.
    }
};

IPCamera::IPCamera(ICore* core, QSharedPointer<info::IPCameraInfo> info, int id)
    : DurationSource(core, info, id), d(std::make_unique<Impl>())
{
    d->core = core;
    d->cameraName = info ? info->name() : QString();
    media::ip_camera::Description const description = describeCamera(d->cameraName, &d->url);
    d->client = connectClient(description, core);
    // A child, so that it follows the source to the thread it is handed to.
    d->retry.setParent(this);
    d->retry.setInterval(static_cast<int>(kRetryInterval.count()));
    QObject::connect(&d->retry, &QTimer::timeout, this, [this] { d->retryIfFailed(); });
    d->retry.start();
    d->watch.setParent(this);
    d->watch.setInterval(100);
    QObject::connect(&d->watch, &QTimer::timeout, this, [this] { d->watchPending(); });
}

IPCamera::~IPCamera()
{
    d->retry.stop();
    d->watch.stop();
    ClientPointer client, pending;
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        client.swap(d->client);
        pending.swap(d->pending);
    }
}

int IPCamera::state() const
{
    ClientPointer const client = d->current();
    if (!client)
        return Failed;
    switch (client->state()) {
    case media::StreamState::Failed:
        return Failed;
    case media::StreamState::Playing:
        return Ready;
    default:
        return Loading;
    }
}

void IPCamera::play()
{
    auto const [client, tried] = d->both();
    for (ClientPointer const& each : {client, tried})
        if (each)
            each->play();
    DurationSource::play();
}

void IPCamera::pause()
{
    auto const [client, tried] = d->both();
    for (ClientPointer const& each : {client, tried})
        if (each)
            each->pause();
    DurationSource::pause();
}

bool IPCamera::hasAudio() const
{
    ClientPointer const client = d->current();
    return client && client->hasAudio();
}

void IPCamera::draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect)
{
    ClientPointer const client = d->current();
    std::shared_ptr<media::IVideoSample> const frame =
        client && state() != Failed ? client->currentVideoSample() : nullptr;
    if (!frame) {
        if (painter)
            painter->drawNoise(target, paintedRect);
        return;
    }
    drawCroppedFrame(painter, target, frame, client->croppedRect(), sourceSize, paintedRect);
}

void IPCamera::drawForUser(QPainter* painter, QRectF const& rect)
{
    ClientPointer const client = d->current();
    if (!client || client->state() == media::StreamState::Failed)
        drawMessage(painter, rect, QCoreApplication::translate("Mix", "IP camera is not responding"));
}

void IPCamera::readAudio(float* buffer, unsigned int frames)
{
    if (!buffer)
        return;
    ClientPointer const client = d->current();
    // The client writes nothing until its pictures start: the mixer gets silence meanwhile.
    if (!client || client->readAudio(buffer, frames) == 0)
        std::fill(buffer, buffer + std::size_t(frames) * 2, 0.0f);
}

std::shared_ptr<media::IVideoSample> IPCamera::currentFrame() const
{
    ClientPointer const client = d->current();
    return client ? client->lastVideoSample() : nullptr;
}

QSize IPCamera::frameSize() const
{
    ClientPointer const client = d->current();
    return client ? client->resolution() : QSize(-1, -1);
}

QRectF IPCamera::croppedRect() const
{
    ClientPointer const client = d->current();
    return client ? client->croppedRect() : defaultCroppedRect();
}

void IPCamera::setCroppedRect(QRectF const& rect)
{
    if (ClientPointer const client = d->current())
        client->setCroppedRect(rect);
}

bool IPCamera::isCroppedAtHubLevel() const
{
    return true;
}

QString IPCamera::url() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->url;
}

void IPCamera::setRetryInterval(std::chrono::milliseconds interval)
{
    d->retry.setInterval(static_cast<int>(std::max<long long>(1, interval.count())));
    d->retry.start();
}

} // namespace core::video::source

#include "moc_ip_camera_source.cpp"
