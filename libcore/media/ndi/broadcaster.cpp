#include "libcore/media/ndi/broadcaster.h"

#include "libcore/audio/i_core.h"
#include "libcore/audio/i_custom_audio_render.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/ndi/common/runtime.h"
#include "libcore/misc/version.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/i_custom_video_render.h"
#include "platform/ndi/runtime_api.h"

#include <QByteArray>
#include <QImage>
#include <mutex>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace core::media::ndi {

namespace {

std::int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Half the connections, rounded up.
int viewersOf(int connections)
{
    return connections > 0 ? (connections + 1) / 2 : 0;
}

} // namespace

QString productMetadata(QString const& company, QString const& version)
{
    QString const gap(14, QLatin1Char(' '));
    QString const element = QStringLiteral("<ndi_product long_name=\"Vezmora NDI stream\"") + gap +
                            QStringLiteral("short_name=\"Vezmora NDI\"") + gap + QStringLiteral("manufacturer=\"%1\"") +
                            gap + QStringLiteral("version=\"%2\"") + gap + QStringLiteral("session=\"default\"") + gap +
                            QStringLiteral("model_name=\"\"") + gap + QStringLiteral("serial=\"\"/>");
    // Escaped, so that a name with a quote keeps the element readable.
    return element.arg(company.toHtmlEscaped(), version.toHtmlEscaped());
}

// One send instance of the runtime. Every sender holds it while it calls the runtime, so the last one to let go
// destroys it, never under a send; the picture the runtime may still read stays with it until then.
struct SendInstance
{
    SendInstance(platform::ndi::Runtime const* runtime, platform::ndi::Sender* sender)
        : runtime(runtime), sender(sender)
    {}
    ~SendInstance()
    {
        // The flush hands back the last picture; the destruction joins the runtime's network thread.
        runtime->NDIlib_send_send_video_async_v2(sender, nullptr);
        runtime->NDIlib_send_destroy(sender);
    }
    SendInstance(SendInstance const&) = delete;
    SendInstance& operator=(SendInstance const&) = delete;

    platform::ndi::Runtime const* const runtime;
    platform::ndi::Sender* const sender;
    // Touched by the video thread alone while it sends, and by the destructor after the last send.
    std::shared_ptr<ImageSample> heldFrame;
};

struct Broadcaster::Impl : public video::ICustomVideoRender, public audio::ICustomAudioRender
{
    bool render(std::shared_ptr<ImageSample> const& frame) override { return owner->sendVideo(frame); }
    bool isActive() const override { return started; }
    void render(float const* samples, unsigned int frames, long long timestamp) override
    {
        owner->sendAudio(samples, frames, timestamp);
    }
    bool isActive() override { return started; }

    Broadcaster* owner = nullptr;
    video::ICore* videoCore = nullptr;
    audio::ICore* audioCore = nullptr;
    platform::ndi::Runtime const* runtime = nullptr;
    ServerInfo serverInfo;
    // Guards the pointer alone: it is copied under it and the runtime is called with the copy.
    std::mutex mutex;
    std::shared_ptr<SendInstance> sendInstance;
    std::atomic<bool> started{false};
    std::atomic<int> viewers{0};
    bool audioStarted = false;
    std::int64_t audioStartTime = 0;
    bool videoStarted = false;
    // 0 until the first frame is sent; the sound's time base.
    std::atomic<std::int64_t> videoStartTime{0};
    std::int64_t firstFrameTimestamp = 0;
    platform::ndi::VideoFrame videoFrame{};
    platform::ndi::AudioFrameInterleaved32f audioFrame{};

    std::shared_ptr<SendInstance> instance()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return sendInstance;
    }
};

Broadcaster::Broadcaster(video::ICore* videoCore, audio::ICore* audioCore, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>())
{
    qRegisterMetaType<core::media::ndi::Broadcaster::ServerInfo>("core::media::ndi::Broadcaster::ServerInfo");
    d->owner = this;
    d->videoCore = videoCore;
    d->audioCore = audioCore;
}

Broadcaster::~Broadcaster()
{
    stopBroadcast();
}

void Broadcaster::startBroadcast(ServerInfo const& info)
{
    if (d->started)
        return;
    // Taken at every start: a runtime the setting names now serves from now on.
    d->runtime = runtime();
    QByteArray const name = info.name.toUtf8();
    // Made and given its metadata before anyone else can reach it: the runtime's calls need no lock.
    std::shared_ptr<SendInstance> made;
    if (d->runtime) {
        platform::ndi::SendSettings const settings{name.constData(), nullptr, false, false};
        if (platform::ndi::Sender* const sender = d->runtime->NDIlib_send_create(&settings))
            made = std::make_shared<SendInstance>(d->runtime, sender);
    }
    if (!made) {
        emit errorBeginningBroadcasting(info);
        return;
    }
    feature::FeatureManager* const features = feature::manager();
    QString const company = features ? QString::fromStdWString(features->companyNameSystem()) : QString();
    QByteArray metadata = productMetadata(company, misc::applicationVersion()).toUtf8();
    platform::ndi::MetadataFrame const frame{0, platform::ndi::TimecodeSynthesize, metadata.data()};
    d->runtime->NDIlib_send_add_connection_metadata(made->sender, &frame);
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->sendInstance = std::move(made);
    }
    d->started = true;
    d->serverInfo = info;
    emit broadcastingBegins(info);
    if (d->videoCore)
        d->videoCore->registerRenderer(d.get());
    if (d->audioCore)
        d->audioCore->registerRenderer(d.get());
}

void Broadcaster::stopBroadcast()
{
    if (!d->started.exchange(false))
        return;
    std::shared_ptr<SendInstance> ending;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        ending = std::move(d->sendInstance);
    }
    // Each returns once a call of its thread into the renderers has finished.
    if (d->videoCore)
        d->videoCore->deleteRenderer(d.get());
    if (d->audioCore)
        d->audioCore->deleteRenderer(d.get());
    // Normally the last holder now, so the instance goes here, with no lock held; a send from a thread the engines
    // do not know of ends it when that send returns.
    ending.reset();
    d->audioStarted = false;
    d->videoStarted = false;
    d->videoStartTime = 0;
    emit broadcastingEnds(d->serverInfo);
    d->viewers = 0;
    emit connectionsCountChanged(0);
}

bool Broadcaster::isStarted() const
{
    return d->started;
}

int Broadcaster::connectionsCount() const
{
    return d->viewers;
}

bool Broadcaster::sendVideo(std::shared_ptr<ImageSample> const& frame)
{
    if (!frame || !frame->isValid() || !d->started)
        return false;
    std::shared_ptr<SendInstance> const instance = d->instance();
    if (!instance)
        return false;
    int const connections = instance->runtime->NDIlib_send_get_no_connections(instance->sender, 0);
    int const viewers = viewersOf(connections);
    if (d->viewers.exchange(viewers) != viewers)
        emit connectionsCountChanged(viewers);
    if (viewers == 0)
        return false;

    QImage const& image = frame->image();
    // The frame goes out as 32-bit pixels as they are; any other depth would be read wrongly.
    if (image.isNull() || image.depth() != 32)
        return false;
    std::int64_t const timestamp = frame->startTime().count();
    if (!d->videoStarted) {
        d->videoStarted = true;
        d->firstFrameTimestamp = timestamp;
        std::int64_t const now = steadyNanoseconds();
        // 0 means "not yet" to the sound.
        d->videoStartTime = now != 0 ? now : 1;
    }
    platform::ndi::VideoFrame& record = d->videoFrame;
    record = platform::ndi::VideoFrame{};
    record.width = image.width();
    record.height = image.height();
    record.fourCC = platform::ndi::FourCC_BGRX;
    record.frameRateN = int(d->videoCore ? d->videoCore->fps() : 30) * 1000;
    record.frameRateD = 1000;
    record.frameFormat = platform::ndi::FrameFormatProgressive;
    record.pictureAspectRatio = 0.0f;
    record.timecode = (timestamp - d->firstFrameTimestamp) * 10000;
    // The runtime only reads the pixels.
    record.data = const_cast<std::uint8_t*>(image.constBits());
    record.lineStride = int(image.bytesPerLine());
    record.metadata = nullptr;

    // Waits for the runtime's network thread to have read the previous picture: with no lock held, so the sound
    // goes on meanwhile.
    instance->runtime->NDIlib_send_send_video_async_v2(instance->sender, &record);
    // The runtime may read the pixels until the next send or the flush.
    instance->heldFrame = frame;
    return true;
}

bool Broadcaster::sendAudio(float const* samples, unsigned int frames, long long)
{
    if (!samples || frames == 0 || !d->started || d->viewers == 0)
        return false;
    std::int64_t const videoStart = d->videoStartTime;
    // The sound is timed from the first picture; before it there is no time base to give it.
    if (videoStart == 0)
        return false;
    std::int64_t const now = steadyNanoseconds();
    if (!d->audioStarted) {
        d->audioStarted = true;
        d->audioStartTime = now;
    }
    platform::ndi::AudioFrameInterleaved32f& record = d->audioFrame;
    record.sampleRate = 44100;
    record.channels = 2;
    record.samples = int(frames);
    record.data = const_cast<float*>(samples);
    // Time since the first picture, in 100 ns: the same clock as the pictures' timecodes, so a picture and the
    // sound mixed with it carry the same time.
    record.timecode = (now - videoStart) / 100;

    std::shared_ptr<SendInstance> const instance = d->instance();
    if (!instance)
        return false;
    instance->runtime->NDIlib_util_send_send_audio_interleaved_32f(instance->sender, &record);
    return true;
}

video::ICustomVideoRender* Broadcaster::videoRenderer() const
{
    return d.get();
}

audio::ICustomAudioRender* Broadcaster::audioRenderer() const
{
    return d.get();
}

} // namespace core::media::ndi

#include "moc_broadcaster.cpp"
