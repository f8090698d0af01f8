#include "libcore/media/camera/hub.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/camera/camera.h"
#include "libcore/media/camera/connection_clock.h"
#include "libcore/media/camera/resolution_adviser.h"
#include "libcore/media/camera/session.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/i_video_sample_callback.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/raw_frame_sample.h"
#include "libcore/media/video_sample_pool.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/interfaces/render/i_resource.h"
#include "libcore/video/interfaces/render/i_task_manager.h"
#include "libcore/video/interfaces/render/i_upload_frame.h"
#include "libcore/video/interfaces/whole_frame_crop.h"

#include <QHash>
#include <QSettings>
#include <QTextStream>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <exception>
#include <mutex>
#include <shared_mutex>
#include <utility>

namespace core::media::camera {
namespace {

QString const kDelayKey = QStringLiteral("synthetic_video_delay_in_ms");
QString const kCroppedRectKey = QStringLiteral("cropped_rect");
QString const kSameCropKey = QStringLiteral("same_crop_for_all_clients");
QString const kColorSpaceKey = QStringLiteral("video_color_space");
QString const kFpsKey = QStringLiteral("video_fps");
QString const kSizeKey = QStringLiteral("video_resolution_size");
QString const kForceLockKey = QStringLiteral("force_format_lock");

constexpr unsigned long kPoolSize = 8;

// The settings a camera's choices are read from: the escaped group, and the group older versions wrote with the
// name as it was, which a name with a slash split into nested groups. A key the escaped group lacks is read from
// the old group, so that nothing a user chose is lost when the new group is first written.
class CameraSettings
{
public:
    CameraSettings(QString const& prefix, QString const& legacyPrefix) : m_prefix(prefix), m_legacyPrefix(legacyPrefix)
    {}

    QVariant value(QString const& key, QVariant const& fallback = QVariant()) const
    {
        QSettings settings;
        QString const current = m_prefix + key;
        if (settings.contains(current))
            return settings.value(current);
        if (!m_legacyPrefix.isEmpty() && settings.contains(m_legacyPrefix + key))
            return settings.value(m_legacyPrefix + key);
        return fallback;
    }

    void setValue(QString const& key, QVariant const& value) const
    {
        QSettings settings;
        settings.setValue(m_prefix + key, value);
    }

private:
    QString const m_prefix;
    QString const m_legacyPrefix;
};

// The prefix older versions used for this camera, or empty when the name needs no escaping.
QString legacyPrefixOf(QString const& prefix, QString const& cameraName)
{
    QString const escaped = Hub::settingsGroupName(cameraName);
    if (escaped == cameraName)
        return {};
    QString const tail = escaped + QLatin1Char('/');
    if (!prefix.endsWith(tail))
        return {};
    return prefix.left(prefix.size() - tail.size()) + cameraName + QLatin1Char('/');
}

std::mutex& queueFence()
{
    static std::mutex fence;
    return fence;
}

std::chrono::milliseconds clampDelay(std::chrono::milliseconds delay)
{
    return std::clamp(delay, std::chrono::milliseconds(0), Hub::maximalSyntheticVideoDelay());
}

} // namespace

class Hub::Impl : public QObject, public core::media::IVideoSampleCallback
{
public:
    Impl(Hub* owner, video::ICore* videoCore, QString const& name, QString const& prefix,
         std::shared_ptr<IConnectionClock> connectionClock)
        : hub(owner), core(videoCore), cameraName(name), settingsPrefix(prefix),
          settings(prefix, legacyPrefixOf(prefix, name)),
          clock(connectionClock ? std::move(connectionClock) : std::make_shared<SteadyConnectionClock>())
    {}

    Hub* const hub;
    // Cleared by stop(); guarded by the state lock.
    video::ICore* core;
    QString const cameraName;
    QString const settingsPrefix;
    CameraSettings const settings;
    std::shared_ptr<IConnectionClock> const clock;

    // Standard locks rather than Qt's, so that ThreadSanitizer sees every hand-over between the threads.
    // Guards the adviser, the session pointer, the clients, the delay, the formats, the compatibilities and the
    // crop. Never held while the state or the sample lock is taken, nor while the session is made or destroyed:
    // the session calls back into the hub from its threads and its destructor waits for them.
    mutable std::mutex mutex;
    std::shared_ptr<ResolutionAdviser> adviser;
    QSharedPointer<Session> session;
    QList<Camera*> clients;
    QHash<Camera*, QMetaObject::Connection> clientConnections;
    // The aggregate last queued, so that a session made later starts in the mode its clients are in.
    bool previewMode = true;
    std::chrono::milliseconds syntheticDelay{0};
    CameraFormatInfo requestedFormat;
    CameraFormatInfo actualFormat;
    std::vector<CameraCompatibilityInfo> compatibilities;
    QRectF croppedRect = video::source::info::wholeFrameCrop;
    bool croppedAtHubLevel = false;

    // Guards the error, the connection state and its start, the task queue, the pools and the video core pointer
    // during frame work. Taken before the sample lock.
    mutable std::shared_mutex stateLock;
    core::media::Error error = core::media::Error::NoError;
    int connectionState = Connecting;
    std::chrono::milliseconds connectionStart{0};
    long taskQueueId = -1;

    // An attempt that has neither succeeded nor failed within the time-out; the state lock is held.
    bool timedOut() const
    {
        return connectionState == Connecting && clock->now() - connectionStart > Hub::connectionTimeout();
    }

    std::shared_ptr<IVideoSamplePool> framePool;
    std::shared_ptr<IVideoSamplePool> uploadPool;
    // GPU pipeline: the image frames the session attaches its buffers to. An image frame can show only 32-bit
    // pixels, so each captured buffer is handed on to the task thread in an upload frame of the upload pool.
    std::shared_ptr<IVideoSamplePool> capturePool;
    bool gpuPipeline = false;

    mutable std::shared_mutex sampleLock;
    std::shared_ptr<IVideoSample> currentSample;

    // Work for the hub's thread, run there in the order it was queued. Qt's event queue hands it over under locks
    // of its own, which ThreadSanitizer cannot see in a Qt built without it; the fence shows it the hand-over:
    // the poster holds it while posting and the work takes it before it reads anything, its own captures too.
    template <typename Work> void queue(Work work)
    {
        std::lock_guard<std::mutex> posting(queueFence());
        QMetaObject::invokeMethod(
            hub,
            [work = std::move(work)]() mutable {
                {
                    std::lock_guard<std::mutex> received(queueFence());
                }
                work();
            },
            Qt::QueuedConnection);
    }

    void onSampleConverted(std::shared_ptr<IVideoSample> const& sample) override
    {
        std::shared_lock<std::shared_mutex> state(stateLock);
        if (!core || !sample)
            return;
        std::unique_lock<std::shared_mutex> lock(sampleLock);
        currentSample = sample;
    }

    // True when no client shows the camera live, also when there is none. Under the mutex.
    bool aggregatePreviewMode() const
    {
        return std::all_of(clients.begin(), clients.end(), [](Camera* client) { return client->isPreviewMode(); });
    }

    void queuePreviewMode()
    {
        bool aggregate = true;
        {
            std::lock_guard<std::mutex> lock(mutex);
            aggregate = aggregatePreviewMode();
            previewMode = aggregate;
        }
        queue([owner = hub, aggregate] { owner->setPreviewModeSync(aggregate); });
    }

    void onClientPreviewModeChanged() { queuePreviewMode(); }

    void loadSettings()
    {
        syntheticDelay = std::chrono::milliseconds(settings.value(kDelayKey, 0).toInt());
        croppedRect = settings.value(kCroppedRectKey, video::source::info::wholeFrameCrop).toRectF();
        croppedAtHubLevel = settings.value(kSameCropKey, false).toBool();
        requestedFormat.colorSpace = core::media::formatFromString(settings.value(kColorSpaceKey).toString());
        requestedFormat.fps = settings.value(kFpsKey).toDouble();
        requestedFormat.resolution = settings.value(kSizeKey, QSize(-1, -1)).toSize();
        requestedFormat.forceFormatLock = settings.value(kForceLockKey, true).toBool();
    }
};

Hub::Hub(video::ICore* core, QString const& cameraName, QString const& settingsPrefix, QThread* thread,
         std::shared_ptr<IConnectionClock> clock)
    : d(std::make_unique<Impl>(this, core, cameraName, settingsPrefix, std::move(clock)))
{
    qRegisterMetaType<std::chrono::milliseconds>("std::chrono::milliseconds");
    qRegisterMetaType<CameraFormatInfo>("core::media::camera::CameraFormatInfo");

    video::render::IContext* const context = core ? core->uiContext() : nullptr;
    video::render::ITaskManager* const tasks = core ? core->taskManager() : nullptr;
    std::shared_ptr<video::render::IFactory> const factory = context ? context->factory() : nullptr;
    // A GPU context without a task thread cannot convert: such a hub keeps the frames as they come.
    d->gpuPipeline = context && context->isGpuAccelerated() && tasks && factory;

    if (thread)
        moveToThread(thread);

    if (d->gpuPipeline) {
        d->taskQueueId = long(tasks->prepareQueue(d.get(), 0));
        d->framePool = factory->createSamplePool(VideoSampleType::Texture, kPoolSize);
        d->uploadPool = factory->createSamplePool(VideoSampleType::RawFrame, kPoolSize);
        d->capturePool = factory->createSamplePool(VideoSampleType::Image, kPoolSize);
    } else if (factory) {
        d->framePool = factory->createSamplePool(VideoSampleType::Image, kPoolSize);
    } else {
        d->framePool = std::make_shared<VideoSamplePool>(nullptr, VideoSampleType::Image, kPoolSize);
    }

    d->loadSettings();
    d->connectionStart = d->clock->now();
}

Hub::~Hub()
{
    stop();
    QSharedPointer<Session> session;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        session.swap(d->session);
        for (QMetaObject::Connection const& connection : std::as_const(d->clientConnections))
            QObject::disconnect(connection);
        d->clientConnections.clear();
        d->clients.clear();
    }
    // Outside the mutex: the session's threads may be waiting for it, and its destructor waits for them.
    session.reset();
    std::unique_lock<std::shared_mutex> state(d->stateLock);
    d->framePool.reset();
    d->uploadPool.reset();
    d->capturePool.reset();
    std::unique_lock<std::shared_mutex> lock(d->sampleLock);
    d->currentSample.reset();
}

QString Hub::cameraName() const
{
    return d->cameraName;
}

int Hub::state() const
{
    std::shared_lock<std::shared_mutex> lock(d->stateLock);
    if (d->timedOut())
        return Failed;
    return d->connectionState;
}

Error Hub::error() const
{
    std::shared_lock<std::shared_mutex> lock(d->stateLock);
    if (d->timedOut())
        return Error::Timeout;
    return d->error;
}

CameraFormatInfo Hub::actualCameraFormat() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->actualFormat;
}

CameraFormatInfo Hub::cameraFormatInfo() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->requestedFormat;
}

std::vector<CameraCompatibilityInfo> Hub::cameraCompatibilities() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->compatibilities;
}

std::shared_ptr<IVideoSample> Hub::currentSample() const
{
    std::shared_lock<std::shared_mutex> lock(d->sampleLock);
    return d->currentSample;
}

void Hub::asyncConnect()
{
    unsigned int fps = 0;
    {
        std::shared_lock<std::shared_mutex> state(d->stateLock);
        if (d->core)
            fps = d->core->fps();
    }
    CameraFormatInfo format;
    std::chrono::milliseconds delay{0};
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        format = d->requestedFormat;
        delay = d->syntheticDelay;
    }
    d->queue([this, format, fps, delay] { connect(format, fps, delay); });
}

void Hub::asyncDisconnect()
{
    d->queue([this] { disconnect(); });
}

void Hub::deleteCallback()
{
    d->queue([this] { selfDestroy(); });
}

void Hub::connect(CameraFormatInfo cameraFormat, unsigned int maxFps, std::chrono::milliseconds delay)
{
    bool preview = true;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->session) {
            VZ_LOG(P7::Error, vz::log::Channel::Camera) << "Camera is already started. (" << d->cameraName << ")";
            return;
        }
        preview = d->previewMode;
    }
    // The session reports its format choice through this hub while it is being made, so no lock is held here.
    QSharedPointer<Session> session;
    try {
        session = QSharedPointer<Session>::create(d->cameraName, this, cameraFormat, maxFps);
        session->setSyntheticVideoDelay(delay);
        session->setPreviewMode(preview);
    } catch (std::exception const& failure) {
        VZ_LOG(P7::Error, vz::log::Channel::Camera)
            << "Camera session could not be created: " << d->cameraName << ": " << failure.what();
        session.reset();
        onConnectionFailed(Error::Unknown);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->session = session;
    }
    VZ_LOG(P7::Info, vz::log::Channel::Camera) << "Camera session was created: " << d->cameraName;
}

void Hub::disconnect()
{
    QSharedPointer<Session> session;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        session.swap(d->session);
    }
    if (!session)
        return;
    // Outside the mutex: the destructor stops capture and waits for the session's threads, which may be calling
    // into the hub.
    session.reset();
    VZ_LOG(P7::Info, vz::log::Channel::Camera) << "Camera session was destroyed: " << d->cameraName;
    emit disconnected();
}

void Hub::setDelay(std::chrono::milliseconds delay)
{
    QSharedPointer<Session> session;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        session = d->session;
    }
    // The session pointer changes on this thread only, so it cannot go away meanwhile; the session may wait for
    // its delay line, whose frames take the mutex.
    if (session)
        session->setSyntheticVideoDelay(delay);
}

void Hub::setPreviewModeSync(bool isPreviewMode)
{
    QSharedPointer<Session> session;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        session = d->session;
    }
    if (session)
        session->setPreviewMode(isPreviewMode);
}

void Hub::addClient(Camera* client)
{
    if (!client)
        return;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->clients.append(client);
        Impl* const impl = d.get();
        if (!d->clientConnections.contains(client))
            d->clientConnections.insert(client, QObject::connect(client, &Camera::previewModeChanged, impl,
                                                                 [impl] { impl->onClientPreviewModeChanged(); }));
    }
    d->queuePreviewMode();
}

void Hub::removeClient(Camera* client)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        int const index = d->clients.indexOf(client);
        if (index < 0)
            return;
        d->clients.removeAt(index);
        // A client added twice keeps its connection until its last entry goes.
        if (!d->clients.contains(client))
            QObject::disconnect(d->clientConnections.take(client));
    }
    d->queuePreviewMode();
}

void Hub::setSyntheticVideoDelay(std::chrono::milliseconds delay)
{
    std::chrono::milliseconds const clamped = clampDelay(delay);
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (clamped == d->syntheticDelay)
            return;
        d->syntheticDelay = clamped;
        d->queue([this, clamped] { setDelay(clamped); });
    }
    d->settings.setValue(kDelayKey, qint64(clamped.count()));
    emit syntheticVideoDelayChanged();
}

std::chrono::milliseconds Hub::syntheticVideoDelay() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->syntheticDelay;
}

std::chrono::milliseconds Hub::maximalSyntheticVideoDelay()
{
    return Session::maximalSyntheticVideoDelay();
}

void Hub::setCroppedRect(QRectF const& rect)
{
    if (!video::source::info::isCropInsideFrame(rect))
        return;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->croppedRect = rect;
    }
    d->settings.setValue(kCroppedRectKey, rect);
}

QRectF Hub::croppedRect() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // The settings file may hold any rectangle.
    return video::source::info::usableCrop(d->croppedRect);
}

void Hub::setCroppedAtHubLevel(bool cropped)
{
    QRectF rect;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (cropped == d->croppedAtHubLevel)
            return;
        d->croppedAtHubLevel = cropped;
        rect = d->croppedRect;
    }
    d->settings.setValue(kSameCropKey, cropped);
    // Outside the mutex: a receiver connected directly may well ask the hub for its crop.
    emit croppedAtHubLevelChanged(cropped, rect);
}

bool Hub::isCroppedAtHubLevel() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->croppedAtHubLevel;
}

QRectF Hub::defaultCroppedRect()
{
    return video::source::info::wholeFrameCrop;
}

void Hub::setCameraFormatInfo(CameraFormatInfo const& format)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (format == d->requestedFormat)
            return;
        d->requestedFormat = format;
    }
    d->settings.setValue(kColorSpaceKey, core::media::formatToString(format.colorSpace));
    d->settings.setValue(kSizeKey, format.resolution);
    d->settings.setValue(kFpsKey, format.fps);
    d->settings.setValue(kForceLockKey, format.forceFormatLock);
}

void Hub::setResolutionAdviser(std::shared_ptr<ResolutionAdviser> adviser)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->adviser = std::move(adviser);
}

void Hub::stop()
{
    video::render::ITaskManager* tasks = nullptr;
    long queueId = -1;
    std::shared_ptr<IVideoSamplePool> pool;
    std::shared_ptr<IVideoSample> sample;
    {
        std::unique_lock<std::shared_mutex> state(d->stateLock);
        if (d->taskQueueId >= 0 && d->core) {
            tasks = d->core->taskManager();
            queueId = d->taskQueueId;
            pool = std::move(d->framePool);
            std::unique_lock<std::shared_mutex> lock(d->sampleLock);
            sample = std::move(d->currentSample);
            d->taskQueueId = -1;
        }
        d->core = nullptr;
    }
    if (!tasks)
        return;
    // With the video core pointer cleared no upload starts and no converted frame is taken any more. The queue is
    // removed outside the state lock: removing it waits for a delivery in progress, and a delivery takes that lock.
    unsigned long const id = static_cast<unsigned long>(queueId);
    if (pool)
        tasks->releaseResourceAsync(std::move(pool), id);
    if (auto resource = std::dynamic_pointer_cast<video::render::IResource>(sample)) {
        sample.reset();
        tasks->releaseResourceAsync(std::move(resource), id);
    }
    tasks->removeQueueAsync(id);
}

QString Hub::settingsGroupName(QString const& cameraName)
{
    QString escaped;
    escaped.reserve(cameraName.size());
    for (QChar const c : cameraName) {
        if (c == QLatin1Char('%'))
            escaped += QLatin1String("%25");
        else if (c == QLatin1Char('/'))
            escaped += QLatin1String("%2F");
        else if (c == QLatin1Char('\\'))
            escaped += QLatin1String("%5C");
        else
            escaped += c;
    }
    return escaped;
}

void Hub::onConnectionStarting()
{
    std::unique_lock<std::shared_mutex> lock(d->stateLock);
    d->connectionStart = d->clock->now();
    d->connectionState = Connecting;
    d->error = Error::NoError;
}

void Hub::onConnectionFailed(Error error)
{
    std::unique_lock<std::shared_mutex> lock(d->stateLock);
    d->connectionState = Failed;
    d->error = error;
}

void Hub::onConnectionSuccessed()
{
    std::unique_lock<std::shared_mutex> lock(d->stateLock);
    d->connectionState = Connected;
    d->error = Error::NoError;
}

void Hub::onVideoFrame(std::shared_ptr<IVideoSample> const& frame)
{
    if (!frame)
        return;
    std::shared_lock<std::shared_mutex> state(d->stateLock);
    if (!d->gpuPipeline) {
        std::unique_lock<std::shared_mutex> lock(d->sampleLock);
        d->currentSample = frame;
        return;
    }
    if (!d->core || !d->framePool || d->taskQueueId < 0)
        return;
    // A captured buffer goes on in an upload frame of the pool, without a copy: the upload frame reads the buffer
    // in its own format, which an image frame cannot.
    std::shared_ptr<video::render::IUploadFrame> upload;
    QSize size = frame->size();
    auto const* const image = dynamic_cast<ImageSample const*>(frame.get());
    if (image && image->nativeSample() && d->uploadPool) {
        std::shared_ptr<IVideoSample> const carrier = d->uploadPool->getAnySample(QSize(-1, -1));
        auto* const raw = dynamic_cast<RawFrameSample*>(carrier.get());
        if (!raw)
            return;
        raw->setNativeSample(image->nativeSample());
        size = raw->size();
        upload = std::shared_ptr<video::render::IUploadFrame>(carrier, raw);
    } else {
        upload = std::dynamic_pointer_cast<video::render::IUploadFrame>(frame);
    }
    if (!upload || size.isEmpty())
        return;
    std::shared_ptr<IVideoSample> const target = d->framePool->getAnySample(size);
    if (!target)
        return;
    if (target->size() != size)
        target->resize(size);
    target->m_startTime = frame->startTime();
    target->setEndTime(frame->endTime());
    if (video::render::ITaskManager* const tasks = d->core->taskManager())
        tasks->uploadFrame(upload, target, static_cast<unsigned long>(d->taskQueueId));
}

int Hub::chooseCameraResolution(QVector<QSize> const& sizes)
{
    std::shared_ptr<ResolutionAdviser> adviser;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        adviser = d->adviser;
    }
    return adviser ? adviser->chooseResolution(d->cameraName, sizes) : 0;
}

bool Hub::isOpenGLPipeline()
{
    std::shared_lock<std::shared_mutex> lock(d->stateLock);
    video::render::IContext* const context = d->core ? d->core->uiContext() : nullptr;
    return context && context->type() == video::render::Type::OpenGL;
}

bool Hub::isMetalPipeline()
{
    std::shared_lock<std::shared_mutex> lock(d->stateLock);
    return d->core && d->core->renderType() == video::RenderType::Metal;
}

std::shared_ptr<ImageSample> Hub::createVideoFrame(QSize const& size, PixelFormat format)
{
    std::shared_ptr<IVideoSamplePool> pool;
    {
        std::shared_lock<std::shared_mutex> lock(d->stateLock);
        pool = d->gpuPipeline ? d->capturePool : d->framePool;
    }
    if (!pool)
        return {};
    std::shared_ptr<IVideoSample> const sample = size.width() > 0 && size.height() > 0 && format != PixelFormat::Unknown
                                                     ? pool->getSampleOfSize(size, format)
                                                     : pool->getAnySample(size);
    return std::dynamic_pointer_cast<ImageSample>(sample);
}

void Hub::receiveCurrentCameraFormat(CameraFormatInfo const& format)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->actualFormat = format;
    }
    emit actualCameraFormatChanged();
}

void Hub::receiveCameraCompatibilities(std::vector<CameraCompatibilityInfo> const& compatibilities)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->compatibilities = compatibilities;
}

} // namespace core::media::camera

#include "moc_hub.cpp"
