#include "libcore/media/video_call/hub.h"

#include "libcore/audio/helpers.h"
#include "libcore/audio/i_audio_input.h"
#include "libcore/audio/i_core.h"
#include "libcore/audio/i_custom_audio_render.h"
#include "libcore/media/audio_buffer.h"
#include "libcore/media/i_video_sample_callback.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/p2p/channel/pocket_stage.h"
#include "libcore/media/p2p/sender.h"
#include "libcore/media/video_call/session.h"
#include "libcore/media/video_call/sink.h"
#include "libcore/media/video_sample_pool.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/i_custom_video_render.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/interfaces/render/i_task_manager.h"
#include "libcore/video/interfaces/whole_frame_crop.h"

#include <libyuv/convert_argb.h>

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace core::media::video_call {

namespace {

constexpr unsigned long kPoolSize = 8;
constexpr int kMaxSide = 8192;
// Two seconds of the peer's sound; what comes faster than the mix reads it pushes out the oldest.
constexpr unsigned int kAudioFrames = 88200;
constexpr unsigned int kSampleRate = 44100;
// A picture stands for one frame of 30 fps: its sample ends 33 ms after it starts.
constexpr std::chrono::milliseconds kFrameDuration{33};

} // namespace

class Hub::Impl : public QObject,
                  public IVideoSampleCallback,
                  public video::ICustomVideoRender,
                  public audio::ICustomAudioRender,
                  public audio::IAudioInput,
                  public ISessionClient
{
public:
    Impl(network::web::api::Client* api, video::ICore* videoCore, audio::ICore* audioCore,
         network::web_socket::IChannelProvider* provider, ReplyTimerFactory replyTimers)
        : videoCore(videoCore), audioCore(audioCore), audioBuffer(kAudioFrames, 2, kSampleRate)
    {
        video::render::IContext* const context = videoCore ? videoCore->uiContext() : nullptr;
        gpuAccelerated = context && context->isGpuAccelerated();
        call = std::make_unique<Session>(api, provider, this, gpuAccelerated, std::move(replyTimers));
        sender = std::make_unique<p2p::Sender>(call.get());

        std::shared_ptr<video::render::IFactory> const factory = context ? context->factory() : nullptr;
        imagePool = factory ? factory->createSamplePool(VideoSampleType::Image, kPoolSize)
                            : std::make_shared<VideoSamplePool>(nullptr, VideoSampleType::Image, kPoolSize);
        video::render::ITaskManager* const tasks = videoCore ? videoCore->taskManager() : nullptr;
        if (gpuAccelerated && factory && tasks) {
            texturePool = factory->createSamplePool(VideoSampleType::Texture, kPoolSize);
            queueId = static_cast<long>(tasks->prepareQueue(this, 0));
        } else {
            // No render task thread to convert with: the CPU images are the pictures.
            gpuAccelerated = false;
        }

        if (videoCore)
            videoCore->registerRenderer(this);
        if (audioCore) {
            audioCore->registerInput(this);
            audioCore->registerRenderer(this);
        }
        registered = true;

        sender->setVideoFPSLimit(30);
        sender->setVideoCPUUsageDropLimit(50);
        sender->setMandatoryVideoMaxResolution(QSize(1280, 720));
    }

    ~Impl() override
    {
        unregister();
        // The sending thread calls the session; the session's end stops the transport's callbacks into this
        // object; the render task queue goes last, as it delivers into sinks that may still be listed.
        sender->stop();
        call.reset();
        if (queueId >= 0) {
            video::render::ITaskManager* const tasks = videoCore->taskManager();
            auto const id = static_cast<unsigned long>(queueId);
            std::shared_ptr<video::render::IResource> resource = std::move(texturePool);
            tasks->releaseResourceAsync(std::move(resource), id);
            tasks->removeQueueAsync(id);
        }
    }

    // Leaves both cores; each returns only once a call of its thread into this object is over. Under a lock of its
    // own, not the hub's: the audio thread's read waits in the transport for a callback that may be waiting for
    // the hub's lock to hand a picture to the sinks.
    void unregister()
    {
        std::lock_guard<std::mutex> lock(registrationMutex);
        if (!registered)
            return;
        if (videoCore)
            videoCore->deleteRenderer(this);
        if (audioCore) {
            audioCore->deleteInput(this);
            audioCore->deleteRenderer(this);
        }
        registered = false;
    }

    // ---- the composed picture and the mix, to the peer

    bool render(std::shared_ptr<ImageSample> const& frame) override
    {
        sender->sendVideoFrame(frame);
        return true;
    }
    bool isActive() const override { return call->isConnected(); }

    void render(float const* samples, unsigned int frames, long long) override
    {
        std::size_t const values = std::size_t(frames) * 2;
        sendScratch.assign(samples, samples + values);
        // What the mix read from the peer is taken out again, so that the peer does not hear itself. A block of
        // silence is the program's sound muted as a whole: it holds nothing of the peer, and taking the peer out of
        // it would send the peer its own voice.
        bool const silent = std::all_of(samples, samples + values, [](float value) { return value == 0.0f; });
        std::size_t const common = silent ? 0 : std::min(values, playedAudio.size());
        if (common > 0)
            audio::helpers::uncombine(sendScratch.data(), samples, playedAudio.data(),
                                      static_cast<unsigned int>(common / 2), 2);
        sender->sendAudioFrame(sendScratch.data(), frames);
    }
    bool isActive() override { return call->isConnected(); }

    // ---- the peer's sound, into the mix

    bool hasAudio() override { return call->isConnected(); }
    void readAudio(float* buffer, unsigned int frames) override
    {
        call->readAudio(frames);
        audioBuffer.read(buffer, frames);
        playedAudio.assign(buffer, buffer + std::size_t(frames) * 2);
    }

    // ---- the session

    void setState(int state) override
    {
        // The UI thread, where the sinks change too: the list is read without the lock, as the session holds its
        // own lock here and addSink takes the hub's before the session's.
        for (ISink* const sink : std::vector<ISink*>(sinks))
            sink->setState(static_cast<State>(state));
        if (state == Connected)
            sender->start();
    }
    void setStatusCode(int code) override
    {
        for (ISink* const sink : std::vector<ISink*>(sinks))
            sink->setStatusCode(code);
    }

    void onVideoFrame(PocketStageVideoFrame const* frame) override
    {
        if (!frame)
            return;
        QSize const size(frame->width, frame->height);
        auto image = std::dynamic_pointer_cast<ImageSample>(imagePool->getAnySample(size));
        if (!image)
            return; // every sample is in use: dropped rather than waited for
        if (!convertFrame(*frame, *image))
            return;
        image->m_startTime = std::chrono::milliseconds(frame->timestampNs / 1000000);
        image->m_endTime = image->m_startTime + kFrameDuration;

        if (gpuAccelerated) {
            std::shared_ptr<IVideoSample> const texture = texturePool->getSampleOfSize(size, PixelFormat::Unknown);
            if (!texture)
                return;
            texture->m_startTime = image->m_startTime;
            texture->m_endTime = image->m_endTime;
            if (!videoCore->taskManager()->uploadFrame(image, texture, static_cast<unsigned long>(queueId)))
                return;
        } else {
            onSampleConverted(image);
        }

        std::lock_guard<std::recursive_mutex> lock(mutex);
        for (ISink* const sink : sinks)
            if (sink->needImageSample())
                sink->setImageSample(image);
    }

    void onAudioFrame(float const* samples, unsigned frames, unsigned channels, unsigned) override
    {
        if (playoutMuted || channels != 2)
            return;
        audioBuffer.write(samples, frames);
    }

    // ---- a picture ready for the sinks (also the render task thread's converted texture)

    void onSampleConverted(std::shared_ptr<IVideoSample> const& sample) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        lastSample = sample;
        for (ISink* const sink : sinks)
            sink->setVideoSample(sample);
    }

    video::ICore* const videoCore;
    audio::ICore* const audioCore;
    // Guards sinks, lastSample and croppedRect; the sinks are called with it held.
    mutable std::recursive_mutex mutex;
    std::mutex registrationMutex;
    std::vector<ISink*> sinks;
    std::unique_ptr<Session> call;
    std::shared_ptr<VideoSamplePool> imagePool;
    std::shared_ptr<VideoSamplePool> texturePool;
    std::shared_ptr<IVideoSample> lastSample;
    long queueId = -1;
    AudioBuffer audioBuffer;
    std::vector<float> playedAudio;
    std::vector<float> sendScratch;
    std::unique_ptr<p2p::Sender> sender;
    bool registered = false;
    std::atomic<bool> playoutMuted{false};
    bool gpuAccelerated = false;
    QRectF croppedRect = Hub::defaultCroppedRect();
};

Hub::Hub(network::web::api::Client* api, video::ICore* videoCore, audio::ICore* audioCore,
         network::web_socket::IChannelProvider* provider, ReplyTimerFactory replyTimers)
    : d(std::make_unique<Impl>(api, videoCore, audioCore, provider, std::move(replyTimers)))
{}

Hub::~Hub() = default;

void Hub::addSink(ISink* sink)
{
    if (!sink)
        return;
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    int const state = d->call->state();
    sink->setState(static_cast<State>(state));
    if (state == Connected && d->lastSample)
        sink->setVideoSample(d->lastSample);
    d->sinks.push_back(sink);
}

void Hub::removeSink(ISink* sink)
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    auto const found = std::find(d->sinks.begin(), d->sinks.end(), sink);
    if (found != d->sinks.end())
        d->sinks.erase(found);
}

bool Hub::isNoSinks() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return d->sinks.empty();
}

bool Hub::callUser(QString userId)
{
    return d->call->callUser(std::move(userId));
}

bool Hub::acceptIncomingCallFromUser(QString userId, QString channelId)
{
    return d->call->acceptIncomingCallFromUser(std::move(userId), std::move(channelId));
}

void Hub::disconnect()
{
    d->unregister();
    d->sender->stop();
    d->call->disconnect();
}

void Hub::mutePlayout(bool muted)
{
    d->playoutMuted = muted;
}

QSize Hub::videoFrameSize() const
{
    return d->call->videoFrameSize();
}

QRectF Hub::croppedRect() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return d->croppedRect;
}

void Hub::setCroppedRect(QRectF const& rect)
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    d->croppedRect = rect;
}

QRectF Hub::defaultCroppedRect()
{
    return video::source::info::wholeFrameCrop;
}

bool Hub::convertFrame(PocketStageVideoFrame const& frame, ImageSample& sample)
{
    int const width = frame.width;
    int const height = frame.height;
    if (!frame.pixels || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || frame.byteCount < 0)
        return false;
    auto const bytes = static_cast<std::int64_t>(frame.byteCount);
    auto const pixels = std::int64_t(width) * height;
    int const chromaWidth = (width + 1) / 2;
    int const chromaHeight = (height + 1) / 2;
    std::int64_t const chroma = std::int64_t(chromaWidth) * chromaHeight;
    if (frame.format == PocketStageVideoFormatI420) {
        if (bytes < pixels + 2 * chroma)
            return false;
    } else if (frame.format == PocketStageVideoFormatBGRA) {
        if (bytes < pixels * 4)
            return false;
    } else {
        return false;
    }

    QImage& image = sample.image();
    if (image.size() != QSize(width, height) || image.format() != QImage::Format_ARGB32_Premultiplied)
        image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    std::uint8_t const* const y = frame.pixels;
    if (frame.format == PocketStageVideoFormatI420) {
        std::uint8_t const* const u = y + pixels;
        std::uint8_t const* const v = u + chroma;
        return libyuv::I420ToARGB(y, width, u, chromaWidth, v, chromaWidth, image.bits(), int(image.bytesPerLine()),
                                  width, height) == 0;
    }
    std::size_t const row = std::size_t(width) * 4;
    for (int line = 0; line < height; ++line)
        std::memcpy(image.scanLine(line), y + row * std::size_t(line), row);
    return true;
}

} // namespace core::media::video_call
