/*
 * Connects one camera's network stream to its decoders and passes the decoded pictures and sound
 * to every attached client. Compressed frames enter through frameReceived and go to the video or
 * audio decoder; pictures come back through videoDecoded and reach deliver either directly or,
 * with GPU rendering, after an upload that ends in onSampleConverted. State, error and the client
 * list live in HubShared, whose mutex is held while clients are called. The constructor prepares
 * the pool and render queue before it creates the stream, and the destructor detaches the clients
 * before it takes the stream and decoders down.
 */
#include "libcore/media/ip_camera/hub.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/decoder/callback.h"
#include "libcore/media/decoder/decoder_factory.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/i_video_sample_callback.h"
#include "libcore/media/ip_camera/http_stream.h"
#include "libcore/media/ip_camera/hub_client.h"
#include "libcore/media/ip_camera/rtsp_stream.h"
#include "libcore/media/video_sample_pool.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/interfaces/render/i_task_manager.h"
#include "libcore/video/interfaces/render/i_upload_frame.h"
#include "libcore/video/interfaces/whole_frame_crop.h"
#include "platform/media/sample_buffer.h"

#include <QObject>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace core::media::ip_camera {

namespace {
constexpr vz::log::Channel kHubModule = vz::log::Channel::IpCamera;
constexpr vz::log::Channel kStreamModule = vz::log::Channel::IpCamera;
// Read once when an RTSP hub creates its timer, so a later change does not affect hubs that
// already exist.
std::atomic<long long> g_watchdogTickMs{1000};
} // namespace

void storeCroppedRect(HubShared& shared, QRectF const& rect)
{
    // Written as a negated test so that a NaN width or height is rejected too, since every
    // comparison with NaN is false.
    if (!(rect.width() > 0 && rect.height() > 0))
        return;
    QString name;
    {
        std::unique_lock<std::mutex> lock(shared.mutex);
        if (!shared.alive)
            return;
        shared.croppedRect = rect;
        // Copied under the mutex because the settings slots can change the name as soon as the
        // lock is released.
        name = shared.name;
    }
    if (!name.isEmpty()) {
        if (settings::Settings* const root = settings::globalSettings())
            root->ipcamera()->setCroppedRectForCamera(name, rect);
    }
}

struct Hub::Impl : public QObject, public Callback, public decoder::Callback, public IVideoSampleCallback
{
    Hub* owner = nullptr;
    // Clients hold this too, so it can outlive the Impl; they must check `alive` under its mutex
    // before they use the other guarded fields.
    std::shared_ptr<HubShared> shared = std::make_shared<HubShared>();
    QString url;
    video::ICore* core = nullptr;
    std::string login;
    std::string password;
    std::unique_ptr<IStream> stream;
    // 0 audio, 1 video. Replaced only on the stream thread (initialized), destroyed after the stream.
    std::unique_ptr<decoder::IDecoder> decoders[2];
    // Stays null unless the address is an RTSP one.
    QTimer* watchdog = nullptr;
    // Zeroed by the stream thread and raised by the timer's thread, hence atomic.
    std::atomic<int> idleTicks{0};
    video::render::ITaskManager* tasks = nullptr;
    video::RenderType renderType = video::RenderType::Software;
    // Negative while there is no render queue, which is how the destructor and videoDecoded tell.
    long queueId = -1;
    std::shared_ptr<VideoSamplePool> pool;
    unsigned long poolSize = 0;
    int bufferTimeMs = 0;
    // The engine's frame rate at construction: the clients' delay buffers are sized by it.
    unsigned int fps = 30;
    bool useTcp = false;

    // Reliable once the constructor is done: by then Automatic, and a GPU type that has no factory
    // or task manager, have been turned into Software.
    bool gpu() const { return renderType != video::RenderType::Software; }

    void createStream();
    void onTimeout();
    void onCameraRemoved(QString const& name);
    void onCameraChanged(QString const& oldName, QString const& newName);

    // Both under the hub mutex; the clients get the change while it is held.
    void setState(StreamState state);
    void setStateAndError(StreamState state, Error error);
    // The caller must already hold the hub mutex. It is not recursive, so deliver, which holds it,
    // has to use this variant; setStateAndError would deadlock there.
    void setStateAndErrorLocked(StreamState state, Error error);
    void deliver(std::shared_ptr<IVideoSample> const& sample);

    // Callback of the stream
    void failed(Error error) override;
    void initialized(Codec video, Codec audio) override;
    void frameReceived(Codec codec, unsigned char const* data, std::uint32_t size, std::uint64_t timestampMs) override;

    // Callback of the decoders
    void formatChanged(platform::media::VideoFormatDescription const& format) override;
    void audioDecoded(float const* samples, unsigned int frames, unsigned long timestamp) override;
    void videoDecoded(std::shared_ptr<IVideoSample> const& sample) override;

    // IVideoSampleCallback of the render task queue
    void onSampleConverted(std::shared_ptr<IVideoSample> const& sample) override;
};

Hub::Hub(Description const& description, video::ICore* core) : d(std::make_unique<Impl>())
{
    d->owner = this;
    d->shared->owner = this;
    d->shared->name = description.name;
    d->url = description.url;
    d->core = core;
    d->login = description.login.toStdString();
    d->password = description.password.toStdString();
    d->bufferTimeMs = std::clamp(description.bufferTimeMs, 0, HubClient::kMaxBufferTimeMs);
    d->useTcp = description.useTcp;
    d->tasks = core ? core->taskManager() : nullptr;
    d->renderType = core ? core->renderType() : video::RenderType::Software;
    if (d->renderType == video::RenderType::Automatic)
        d->renderType = video::RenderType::Software;

    // The default goes in first, so a camera with no usable saved crop, or a program without
    // settings, still gets a valid rectangle.
    d->shared->croppedRect = defaultCroppedRect();
    if (settings::Settings* const root = settings::globalSettings()) {
        settings::IPCamera* const cameras = root->ipcamera();
        QRectF const saved = cameras->croppedRectForCamera(description.name);
        if (saved.width() > 0 && saved.height() > 0)
            d->shared->croppedRect = saved;
        // The Impl is the context object of both connections, so Qt drops them when it is
        // destroyed and the lambdas cannot run on a dead pointer.
        QObject::connect(cameras, &settings::IPCamera::cameraRemoved, d.get(),
                         [impl = d.get()](QString const& name) { impl->onCameraRemoved(name); });
        QObject::connect(cameras, &settings::IPCamera::cameraChanged, d.get(),
                         [impl = d.get()](QString const& oldName, QString const& newName) {
                             impl->onCameraChanged(oldName, newName);
                         });
    }

    d->fps = core ? core->fps() : 30;
    d->poolSize = framePoolSize(d->bufferTimeMs, d->fps, d->renderType);
    video::render::IContext* const context = core ? core->uiContext() : nullptr;
    std::shared_ptr<video::render::IFactory> const factory = context ? context->factory() : nullptr;
    if (d->gpu() && factory && d->tasks) {
        // Bounded, so that a frame finding no free sample is dropped rather than growing the pool.
        d->pool = factory->createSamplePool(VideoSampleType::Texture, d->poolSize);
        d->queueId = static_cast<long>(d->tasks->prepareQueue(d.get(), 0));
    } else {
        if (d->gpu())
            d->renderType = video::RenderType::Software; // no back-end to convert with: keep the frames as they come
        d->pool = factory ? factory->createSamplePool(VideoSampleType::Image, d->poolSize)
                          : std::make_shared<VideoSamplePool>(nullptr, VideoSampleType::Image, d->poolSize);
    }
    // Last, because the stream gets this Impl as its callback, and the frames it brings rely on
    // the pool, queue id and render type set above.
    d->createStream();
}

Hub::~Hub()
{
    {
        std::unique_lock<std::mutex> lock(d->shared->mutex);
        d->shared->alive = false;
        d->shared->owner = nullptr;
        // From here on a client finds no parent, and one that fetched the shared state earlier
        // sees `alive` false as soon as it gets the mutex.
        for (HubClient* const client : std::as_const(d->shared->clients))
            client->setParentHub(nullptr);
        d->shared->clients.clear();
        d->shared->clientCount = 0;
    }
    // No lock held from here on: the stream and decoder threads being joined take the hub mutex.
    d->stream.reset();
    // After the stream, whose thread reads the decoder slots in frameReceived; and before the
    // render queue goes, since decoder threads upload to it from videoDecoded.
    d->decoders[1].reset();
    d->decoders[0].reset();
    if (d->queueId >= 0 && d->tasks) {
        auto const id = static_cast<unsigned long>(d->queueId);
        // The pool is handed to the task manager under the queue's id, so this has to be requested
        // before the queue with that id is removed. Without a queue the pool simply goes with the
        // Impl.
        std::shared_ptr<video::render::IResource> resource = std::move(d->pool);
        d->tasks->releaseResourceAsync(std::move(resource), id);
        d->tasks->removeQueueAsync(id);
    }
    if (d->watchdog) {
        // Cuts the link to onTimeout first, so that a timer deleted later on its own thread cannot
        // call into an Impl that is gone.
        d->watchdog->disconnect();
        if (d->watchdog->thread() == QThread::currentThread()) {
            d->watchdog->stop();
            delete d->watchdog;
        } else {
            // A timer is stopped only on its own thread.
            d->watchdog->setParent(nullptr);
            // Having no parent any more, the timer is not deleted by the Impl's QObject destructor
            // on this thread but by the event loop of its own.
            d->watchdog->deleteLater();
        }
        d->watchdog = nullptr;
    }
}

void Hub::addClient(HubClient* client)
{
    if (!client)
        return;
    // Held for the whole method, so no state change or frame can slip in between copying the
    // current state to the client and listing it.
    std::unique_lock<std::mutex> lock(d->shared->mutex);
    client->setState(static_cast<StreamState>(d->shared->state.load()));
    client->setError(d->shared->error);
    // Replaces the client's sound and delay buffers without taking the client's mutex, so it must
    // come before the client is on the list, while no delivery can reach those buffers.
    client->setBufferTimeMs(d->bufferTimeMs, d->fps);
    d->shared->clients.append(client);
    d->shared->clientCount = d->shared->clients.size();
    client->setParentHub(this);
}

void Hub::deleteClient(HubClient* client)
{
    std::unique_lock<std::mutex> lock(d->shared->mutex);
    // The parent is cleared only if the client was listed here; a client that belongs to another
    // hub keeps its link.
    if (d->shared->clients.removeOne(client))
        client->setParentHub(nullptr);
    d->shared->clientCount = d->shared->clients.size();
}

int Hub::clientCount() const
{
    return d->shared->clientCount.load();
}

QString Hub::name() const
{
    std::unique_lock<std::mutex> lock(d->shared->mutex);
    return d->shared->name;
}

QString Hub::url() const
{
    return d->url;
}

StreamState Hub::state() const
{
    return static_cast<StreamState>(d->shared->state.load());
}

Error Hub::error() const
{
    std::unique_lock<std::mutex> lock(d->shared->mutex);
    return d->shared->error;
}

bool Hub::hasAudio() const
{
    std::unique_lock<std::mutex> lock(d->shared->mutex);
    return d->shared->hasAudio;
}

QSize Hub::resolution() const
{
    std::unique_lock<std::mutex> lock(d->shared->mutex);
    return d->shared->resolution;
}

QRectF Hub::croppedRect() const
{
    std::unique_lock<std::mutex> lock(d->shared->mutex);
    return d->shared->croppedRect;
}

void Hub::setCroppedRect(QRectF const& rect)
{
    storeCroppedRect(*d->shared, rect);
}

std::shared_ptr<HubShared> Hub::shared() const
{
    return d->shared;
}

unsigned long Hub::framePoolSize() const
{
    return d->poolSize;
}

QRectF Hub::defaultCroppedRect()
{
    return video::source::info::wholeFrameCrop;
}

// For 1000 ms at 30 frames a second f is 30, giving 60 samples in software and 120 with a GPU
// type. For 50 ms, 30 * 50 / 1000 truncates to 1, so the base of 2 applies and the results are 4
// and 8.
unsigned long Hub::framePoolSize(int bufferTimeMs, std::uint32_t fps, video::RenderType renderType)
{
    auto const b = static_cast<std::uint32_t>(std::clamp(bufferTimeMs, 0, HubClient::kMaxBufferTimeMs));
    bool const software = renderType == video::RenderType::Software || renderType == video::RenderType::Automatic;
    if (b == 0)
        return software ? 2 : 4;
    std::uint32_t const f = fps * b / 1000;
    unsigned long const base = f >= 3 ? f : 2;
    return software ? base * 2 : base * 4;
}

void Hub::setWatchdogTick(std::chrono::milliseconds tick)
{
    // At least 1, because a Qt timer with interval 0 fires on every pass of the event loop.
    g_watchdogTickMs = std::max<long long>(1, tick.count());
}

std::chrono::milliseconds Hub::watchdogTick()
{
    return std::chrono::milliseconds(g_watchdogTickMs.load());
}

void Hub::Impl::createStream()
{
    VZ_LOG(P7::Info, kStreamModule) << "Create stream " << shared->name << " "
                                    << QString::fromStdString(maskedUrlForLog(url.toStdString()));
    // Credentials are used as a pair: if either the login or the password is empty, both are
    // passed on empty.
    bool const credentials = !login.empty() && !password.empty();
    std::string const user = credentials ? login : std::string();
    std::string const secret = credentials ? password : std::string();
    switch (streamTypeFromUrl(url)) {
    case StreamType::Rtsp:
        stream = std::make_unique<RtspStream>(url.toStdString(), this, user, secret, useTcp);
        watchdog = new QTimer(this);
        // Each tick is armed again by onTimeout, so the watchdog ends simply by not being
        // restarted.
        watchdog->setSingleShot(true);
        watchdog->setInterval(static_cast<int>(g_watchdogTickMs.load()));
        QObject::connect(watchdog, &QTimer::timeout, this, [this] { onTimeout(); });
        watchdog->start();
        break;
    case StreamType::Http:
        stream = std::make_unique<HttpStream>(url.toStdString(), this, user, secret);
        break;
    case StreamType::Invalid:
        // No stream and no timer exist in this case; the hub can still be queried and take
        // clients, which are given the Failed state when they are added.
        setState(StreamState::Failed);
        break;
    }
}

// Counts ticks since the last frame. With a limit of 30, ticks 1 to 30 raise idleTicks from 0 to
// 30 and tick 31 finds the limit reached, hence the + 1 in the log. A frame in between sets the
// count back to 0.
void Hub::Impl::onTimeout()
{
    watchdog->stop();
    if (shared->state.load() == int(StreamState::Failed))
        return;
    if (idleTicks.load() >= kWatchdogIdleTicks) {
        VZ_LOG(P7::Error, kHubModule) << "No data for " << (kWatchdogIdleTicks + 1) << " ticks";
        // Only the state changes here; the error keeps its last value, as no stream error was
        // reported.
        setState(StreamState::Failed);
        return;
    }
    ++idleTicks;
    watchdog->start();
}

void Hub::Impl::onCameraRemoved(QString const& name)
{
    std::unique_lock<std::mutex> lock(shared->mutex);
    // An empty name makes storeCroppedRect skip the settings, so a crop set later does not bring
    // back an entry for the removed camera.
    if (name == shared->name)
        shared->name.clear();
}

void Hub::Impl::onCameraChanged(QString const& oldName, QString const& newName)
{
    std::unique_lock<std::mutex> lock(shared->mutex);
    // Crops set from now on are saved under the new name.
    if (oldName == shared->name)
        shared->name = newName;
}

void Hub::Impl::setState(StreamState state)
{
    std::unique_lock<std::mutex> lock(shared->mutex);
    if (shared->state.load() == int(state))
        return;
    shared->state = int(state);
    for (HubClient* const client : std::as_const(shared->clients))
        client->setState(state);
}

void Hub::Impl::setStateAndError(StreamState state, Error error)
{
    std::unique_lock<std::mutex> lock(shared->mutex);
    setStateAndErrorLocked(state, error);
}

void Hub::Impl::setStateAndErrorLocked(StreamState state, Error error)
{
    // deliver comes through here for every picture; after the first one nothing differs, and the
    // clients' mutexes are not taken for it.
    if (shared->state.load() == int(state) && shared->error == error)
        return;
    shared->state = int(state);
    shared->error = error;
    for (HubClient* const client : std::as_const(shared->clients)) {
        // The error goes first, so a thread that reads Failed from a client and then asks for the
        // error gets the matching one.
        client->setError(error);
        client->setState(state);
    }
}

// The one place that sets Playing: the first picture ends Connecting, and a picture arriving after
// a failure also resets the error to Unknown.
void Hub::Impl::deliver(std::shared_ptr<IVideoSample> const& sample)
{
    std::unique_lock<std::mutex> lock(shared->mutex);
    setStateAndErrorLocked(StreamState::Playing, Error::Unknown);
    // The JPEG decoder reports no format: its pictures give the size.
    QSize const size = sample->size();
    if (size.isValid() && !size.isEmpty() && shared->resolution != size)
        shared->resolution = size;
    for (HubClient* const client : std::as_const(shared->clients))
        client->setVideoSample(sample);
}

void Hub::Impl::failed(Error error)
{
    VZ_LOG(P7::Error, kHubModule) << "failed ";
    VZ_LOG(P7::Error, kHubModule) << errorLogName(error);
    setStateAndError(StreamState::Failed, error);
}

void Hub::Impl::initialized(Codec video, Codec audio)
{
    VZ_LOG(P7::Info, kHubModule) << "Codecs initialized v/a: " << codecName(video) << " " << codecName(audio);
    std::unique_ptr<decoder::IDecoder> videoDecoder;
    std::unique_ptr<decoder::IDecoder> audioDecoder;
    // Both decoders are built into locals, so if either creation throws, the current pair stays in
    // place untouched.
    try {
        videoDecoder = decoder::createAsyncVideoDecoder(video, this, renderType == video::RenderType::OpenGL);
        audioDecoder = decoder::createAsyncAudioDecoder(audio, this);
    } catch (std::exception const& failure) {
        VZ_LOG(P7::Error, kHubModule) << "Exception in decoder creation " << failure.what();
        setState(StreamState::Failed);
        return;
    }
    {
        std::unique_lock<std::mutex> lock(shared->mutex);
        // The sound decoder may be null, which is how a stream without usable sound is recorded.
        shared->hasAudio = audioDecoder != nullptr;
    }
    // The old decoders are joined outside the hub mutex, which their threads take.
    decoders[1].swap(videoDecoder);
    decoders[0].swap(audioDecoder);
}

void Hub::Impl::frameReceived(Codec codec, unsigned char const* data, std::uint32_t size, std::uint64_t timestampMs)
{
    // Every frame counts as a sign of life, even one for which there is no decoder.
    idleTicks = 0;
    decoder::IDecoder* const target = decoders[isVideoCodec(codec) ? 1 : 0].get();
    if (target && data && size > 0)
        target->decompress(data, size, static_cast<unsigned long>(timestampMs));
}

void Hub::Impl::formatChanged(platform::media::VideoFormatDescription const& format)
{
    std::unique_lock<std::mutex> lock(shared->mutex);
    // Clients are not notified; they read the size from the shared state when asked for it.
    shared->resolution = QSize(format.width, format.height);
}

// Sound alone leaves the state as it is, so a stream that has sent no picture yet stays at
// Connecting.
void Hub::Impl::audioDecoded(float const* samples, unsigned int frames, unsigned long timestamp)
{
    std::unique_lock<std::mutex> lock(shared->mutex);
    for (HubClient* const client : std::as_const(shared->clients))
        client->pushAudio(samples, frames, static_cast<long long>(timestamp));
}

// Software frames go straight to the clients. Others need a free sample from the pool as upload
// target and reach the clients later through onSampleConverted; a frame that cannot be uploaded is
// dropped.
void Hub::Impl::videoDecoded(std::shared_ptr<IVideoSample> const& sample)
{
    if (!sample)
        return;
    if (!gpu()) {
        deliver(sample);
        return;
    }
    auto upload = std::dynamic_pointer_cast<video::render::IUploadFrame>(sample);
    QSize const size = sample->size();
    if (!upload || !pool || size.isEmpty() || queueId < 0)
        return;
    std::shared_ptr<IVideoSample> const target = pool->getAnySample(size);
    if (!target)
        return; // every sample of the pool is in use: drop the frame
    // A pooled sample may come back with the dimensions of an earlier picture, for instance after
    // the camera changed its resolution.
    if (target->size() != size)
        target->resize(size);
    // The clients get the target, not the decoded sample, and take the picture's time from it, so
    // the times have to be carried over.
    target->m_startTime = sample->startTime();
    target->setEndTime(sample->endTime());
    tasks->uploadFrame(upload, target, static_cast<unsigned long>(queueId));
}

void Hub::Impl::onSampleConverted(std::shared_ptr<IVideoSample> const& sample)
{
    if (sample)
        deliver(sample);
}

} // namespace core::media::ip_camera
