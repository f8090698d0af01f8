#include "libcore/media/p2p/phone/hub.h"

#include "libcore/media/i_video_sample_callback.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/p2p/channel/channel.h"
#include "libcore/media/p2p/phone/client.h"
#include "libcore/media/remote_control/i_client.h"
#include "libcore/media/video_sample_pool.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/interfaces/render/i_task_manager.h"
#include "libcore/video/interfaces/whole_frame_crop.h"

#include <QImage>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace core::media::p2p {

class Hub::Impl : public QObject, public channel::IAudioReader, public IVideoSampleCallback
{
public:
    Impl(Hub* owner, HubServices const& services, QString const& fromDeviceId, QString const& toDevice, int apiVersion)
        : hub(owner), toDeviceId(toDevice),
          remoteControl(services.makeRemoteControl ? services.makeRemoteControl() : nullptr),
          channel(services.host, owner, fromDeviceId, toDevice, apiVersion, notOpenGL(services.videoCore),
                  remoteControl.get()),
          videoCore(services.videoCore)
    {
        video::render::IContext* const context = videoCore ? videoCore->uiContext() : nullptr;
        std::shared_ptr<video::render::IFactory> const factory = context ? context->factory() : nullptr;
        tasks = videoCore ? videoCore->taskManager() : nullptr;
        imagePool = factory ? factory->createSamplePool(VideoSampleType::Image, kPoolSize)
                            : std::make_shared<VideoSamplePool>(nullptr, VideoSampleType::Image, kPoolSize);
        // The GPU back-ends (OpenGL and Vulkan) draw only texture frames, so there the pictures go through the
        // render task thread into pooled textures; the software back-end has no task thread, and its clients take
        // the image frames as they are.
        if (context && context->isGpuAccelerated() && tasks && factory) {
            texturePool = factory->createSamplePool(VideoSampleType::Texture, kPoolSize);
            uploadQueue = long(tasks->prepareQueue(this, 0));
        }
    }

    static bool notOpenGL(video::ICore* core) { return core && core->renderType() != video::RenderType::OpenGL; }

    void signalNeedSamplesCount(unsigned frames) override { channel.signalNeedSamplesCount(frames); }
    void mutePlayout(bool muted) override { playoutMuted = muted; }
    void onSampleConverted(std::shared_ptr<IVideoSample> const& sample) override
    {
        if (sample)
            handOut(sample);
    }

    void handOut(std::shared_ptr<IVideoSample> const& frame)
    {
        QMutexLocker lock(&mutex);
        lastFrame = frame;
        for (Client* const client : clients)
            client->setCurrentVideoFrame(frame);
    }

    void updatePreviewMode()
    {
        bool mode = true;
        {
            QMutexLocker lock(&mutex);
            for (Client* const client : clients)
                mode = mode && client->isPreviewMode();
            previewMode = mode;
        }
        channel.setPreviewMode(mode);
    }

    Hub* const hub;
    mutable QRecursiveMutex mutex;
    std::vector<Client*> clients;
    IClient::State state = IClient::Idle;
    IClient::ErrorCode lastError = IClient::NoError;
    QString const toDeviceId;
    std::unique_ptr<remote_control::IServerCallback> remoteControl;
    Channel channel;
    Client* audioReaderClient = nullptr;
    video::ICore* const videoCore;
    video::render::ITaskManager* tasks = nullptr;
    std::shared_ptr<IVideoSample> lastFrame;
    // The pooled frame whose pixels the transport decodes the next picture into; only on the transport's thread.
    std::shared_ptr<ImageSample> pendingFrame;
    long uploadQueue = -1;
    std::shared_ptr<VideoSamplePool> imagePool;
    std::shared_ptr<VideoSamplePool> texturePool;
    std::atomic<bool> playoutMuted{false};
    std::atomic<bool> previewMode{true};
    QRectF croppedRect = video::source::info::wholeFrameCrop;
};

Hub::Hub(HubServices const& services, QString const& fromDeviceId, QString const& toDeviceId, int apiVersion)
    : d(std::make_unique<Impl>(this, services, fromDeviceId, toDeviceId, apiVersion))
{}

Hub::~Hub()
{
    if (d->uploadQueue != -1 && d->tasks)
        d->tasks->removeQueueAsync(static_cast<unsigned long>(d->uploadQueue));
    d->lastFrame.reset();
}

void Hub::setState(IClient::State state)
{
    QMutexLocker lock(&d->mutex);
    d->state = state;
    for (Client* const client : d->clients)
        client->setState(state);
}

void Hub::setErrorCode(IClient::ErrorCode code)
{
    QMutexLocker lock(&d->mutex);
    d->lastError = code;
    for (Client* const client : d->clients)
        client->setErrorCode(code);
}

namespace {

// A free frame of the pool made ready for a picture of that size, or null. A decoded video picture has no
// transparency (the transport's BGRA carries an alpha of 255): as 32-bit RGB it takes the composition's opaque path,
// a copy into the frame rather than a blend of every pixel. Its rows are packed, as 32-bit rows always are.
std::shared_ptr<ImageSample> writableFrame(VideoSamplePool& pool, QSize const& size)
{
    auto const image = std::dynamic_pointer_cast<ImageSample>(pool.getAnySample(size));
    if (!image)
        return nullptr;
    QImage& picture = image->image();
    if (picture.size() != size || picture.format() != QImage::Format_RGB32)
        picture = QImage(size, QImage::Format_RGB32);
    // Its own pixels, not shared with a copy that someone still reads.
    if (picture.isNull() || !picture.bits())
        return nullptr;
    return image;
}

} // namespace

uint8_t* Hub::videoFrameBuffer(int32_t width, int32_t height)
{
    d->pendingFrame.reset();
    if (width <= 0 || height <= 0)
        return nullptr;
    d->pendingFrame = writableFrame(*d->imagePool, QSize(width, height));
    return d->pendingFrame ? d->pendingFrame->image().bits() : nullptr;
}

void Hub::onVideoFrame(PocketStageVideoFrame const* frame)
{
    std::shared_ptr<ImageSample> pending = std::move(d->pendingFrame);
    // Only packed 32-bit BGRA of exactly width x height x 4 bytes is a picture; anything else is dropped.
    if (!frame || !frame->pixels || frame->format != PocketStageVideoFormatBGRA || frame->width <= 0 ||
        frame->height <= 0 || qint64(frame->byteCount) != qint64(frame->width) * frame->height * 4)
        return;
    QSize const size(frame->width, frame->height);
    std::shared_ptr<ImageSample> image;
    if (pending && pending->image().size() == size && pending->image().constBits() == frame->pixels) {
        // Decoded straight into the frame.
        image = std::move(pending);
    } else {
        pending.reset();
        image = writableFrame(*d->imagePool, size);
        if (!image)
            return;
        std::memcpy(image->image().bits(), frame->pixels, std::size_t(frame->byteCount));
    }
    if (!d->texturePool) {
        d->handOut(image);
        return;
    }
    std::shared_ptr<IVideoSample> const texture = d->videoCore->uiContext()->type() == video::render::Type::OpenGL
                                                      ? d->texturePool->getAnySample(size)
                                                      : d->texturePool->getSampleOfSize(size, PixelFormat(0));
    if (texture)
        d->tasks->uploadFrame(image, texture, static_cast<unsigned long>(d->uploadQueue));
}

void Hub::onAudioFrame(float const* samples, unsigned frames, unsigned, unsigned)
{
    if (d->playoutMuted || !samples)
        return;
    QMutexLocker lock(&d->mutex);
    for (Client* const client : d->clients)
        client->pushAudioFrame(samples, frames);
}

void Hub::loadFromSettings()
{
    QRectF const rect = getValue(kCroppedRectKey, QVariant()).toRectF();
    if (rect.width() > 0 && rect.height() > 0) {
        QMutexLocker lock(&d->mutex);
        d->croppedRect = rect;
    }
}

bool Hub::saveToSettings(bool write)
{
    if (!write)
        return true;
    TransactionGuard guard;
    if (!guard.isOpen())
        return false;
    QRectF rect;
    {
        QMutexLocker lock(&d->mutex);
        rect = d->croppedRect;
    }
    // Outside the hub lock: the store's I/O is never done under it.
    if (!setValue(kCroppedRectKey, rect))
        return false;
    return guard.commit();
}

void Hub::addClient(Client* client)
{
    Client* newReader = nullptr;
    {
        QMutexLocker lock(&d->mutex);
        if (std::find(d->clients.begin(), d->clients.end(), client) != d->clients.end())
            return;
        client->setState(d->state);
        // A client that joins a failed hub is told the failure, else it would wait for pictures for ever.
        if (d->lastError != IClient::NoError)
            client->setErrorCode(d->lastError);
        if (d->state == IClient::Connected)
            client->setCurrentVideoFrame(d->lastFrame);
        d->clients.push_back(client);
        if (!d->audioReaderClient) {
            d->audioReaderClient = client;
            newReader = client;
        }
        QObject::connect(
            client, &Client::previewModeChanged, d.get(), [this] { d->updatePreviewMode(); }, Qt::DirectConnection);
    }
    // Outside the hub lock: a client's pull holds its reader lock while the transport hands the sound to the hub.
    if (newReader)
        newReader->setAudioReader(d.get());
    d->updatePreviewMode();
}

void Hub::removeClient(Client* client)
{
    bool wasReader = false;
    Client* newReader = nullptr;
    {
        QMutexLocker lock(&d->mutex);
        auto const found = std::find(d->clients.begin(), d->clients.end(), client);
        if (found == d->clients.end())
            return;
        if (d->audioReaderClient == client) {
            wasReader = true;
            d->audioReaderClient = nullptr;
        }
        d->clients.erase(found);
        if (!d->audioReaderClient && !d->clients.empty()) {
            d->audioReaderClient = d->clients.front();
            newReader = d->audioReaderClient;
        }
        QObject::disconnect(client, &Client::previewModeChanged, d.get(), nullptr);
    }
    // Outside the hub lock (see addClient); once setAudioReader(nullptr) returns, no pull of the client is under
    // way and none reaches this hub any more.
    if (wasReader)
        client->setAudioReader(nullptr);
    if (newReader)
        newReader->setAudioReader(d.get());
    d->updatePreviewMode();
}

bool Hub::isEmpty() const
{
    QMutexLocker lock(&d->mutex);
    return d->clients.empty();
}

QString Hub::toDeviceId() const
{
    return d->toDeviceId;
}

void Hub::connect()
{
    d->channel.connect();
}

void Hub::disconnect()
{
    Client* reader = nullptr;
    {
        QMutexLocker lock(&d->mutex);
        std::swap(reader, d->audioReaderClient);
    }
    if (reader)
        reader->setAudioReader(nullptr);
    d->channel.disconnect();
}

void Hub::mutePlayout(bool muted)
{
    d->playoutMuted = muted;
}

QRectF Hub::croppedRect() const
{
    QMutexLocker lock(&d->mutex);
    return d->croppedRect;
}

void Hub::setCroppedRect(QRectF const& rect)
{
    if (!(rect.width() > 0 && rect.height() > 0))
        return;
    {
        QMutexLocker lock(&d->mutex);
        d->croppedRect = rect;
    }
    setValue(kCroppedRectKey, rect);
}

QRectF Hub::defaultCroppedRect()
{
    return video::source::info::wholeFrameCrop;
}

bool Hub::isPreviewMode() const
{
    return d->previewMode;
}

bool Hub::usesTextures() const
{
    return d->texturePool != nullptr;
}

} // namespace core::media::p2p
