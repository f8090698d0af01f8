#include "libcore/media/p2p/sender.h"

#include "libcore/audio/helpers.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/p2p/i_media_sender.h"
#include "libcore/media/p2p/video_stream_adapter.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace core::media::p2p {

namespace {

constexpr std::size_t kMaxQueuedVideo = 2;
constexpr std::size_t kMaxQueuedAudio = 10;
constexpr unsigned kSendChannels = 2;
constexpr unsigned kSendRate = 44100;
constexpr std::int64_t kNanosecondsPerMillisecond = 1000000;

} // namespace

struct Sender::Impl
{
    explicit Impl(IMediaSender* t) : target(t) {}

    void sendingThread();
    void sendPicture(std::shared_ptr<ImageSample> frame);
    void sendSound(std::vector<float> const& block);

    IMediaSender* const target;
    std::mutex mutex;
    std::condition_variable wake;
    std::list<std::shared_ptr<ImageSample>> video;
    std::list<std::shared_ptr<std::vector<float>>> audio;
    std::atomic<bool> running{false};
    std::thread thread;
    bool hasData = false;
    // Used by the sending thread alone, kept from one block to the next.
    std::vector<std::int16_t> converted;
    std::vector<std::uint8_t> packed;
    bool loggedLayout = false;
    VideoStreamAdapter adapter;
};

Sender::Sender(IMediaSender* target) : d(std::make_unique<Impl>(target)) {}

Sender::~Sender()
{
    stop();
}

bool Sender::start()
{
    // Without a target there is nobody to send to.
    if (!d->target || d->running.load()) {
        return false;
    }
    if (d->thread.joinable()) {
        d->thread.join();
    }
    d->running = true;
    d->thread = std::thread([this] { d->sendingThread(); });
    return true;
}

void Sender::stop()
{
    {
        std::lock_guard<std::mutex> const lock(d->mutex);
        if (!d->running.load()) {
            return;
        }
        d->running = false;
        d->wake.notify_all();
    }
    if (d->thread.joinable()) {
        d->thread.join();
    }
}

bool Sender::isRunning() const
{
    return d->running.load();
}

void Sender::sendVideoFrame(std::shared_ptr<ImageSample> const& frame)
{
    if (!d->running.load() || !frame || d->adapter.shouldDrop(frame)) {
        return;
    }
    std::lock_guard<std::mutex> const lock(d->mutex);
    // Checked again under the mutex: a frame queued after the thread ended would wait for the next start.
    if (!d->running.load() || d->video.size() >= kMaxQueuedVideo) {
        return;
    }
    d->video.push_back(frame);
    d->hasData = true;
    d->wake.notify_one();
}

void Sender::sendAudioFrame(float* samples, unsigned long frames)
{
    if (!d->running.load() || !samples || frames == 0) {
        return;
    }
    auto block = std::make_shared<std::vector<float>>(samples, samples + frames * kSendChannels);
    std::lock_guard<std::mutex> const lock(d->mutex);
    if (!d->running.load() || d->audio.size() >= kMaxQueuedAudio) {
        return;
    }
    d->audio.push_back(std::move(block));
    d->hasData = true;
    d->wake.notify_one();
}

void Sender::setVideoFPSLimit(int fps)
{
    d->adapter.setMandatoryMaxFPSLimit(fps);
}

void Sender::setVideoCPUUsageDropLimit(int percent)
{
    d->adapter.setCPUUsageDropLimit(percent);
}

void Sender::setMandatoryVideoMaxResolution(QSize const& size)
{
    d->adapter.setMandatoryMaxResolution(size);
}

VideoStreamAdapter& Sender::adapter()
{
    return d->adapter;
}

void Sender::Impl::sendingThread()
{
    std::list<std::shared_ptr<ImageSample>> pictures;
    std::list<std::shared_ptr<std::vector<float>>> sound;
    while (running.load()) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return hasData || !running.load(); });
            if (!running.load()) {
                break;
            }
            pictures.swap(video);
            sound.swap(audio);
            hasData = false;
        }
        // All pictures of one wake-up before its sound, each in the order it came.
        for (auto& frame : pictures) {
            sendPicture(std::move(frame));
        }
        pictures.clear();
        for (auto const& block : sound) {
            sendSound(*block);
        }
        sound.clear();
        std::lock_guard<std::mutex> const lock(mutex);
        hasData = !video.empty() || !audio.empty();
    }
    std::lock_guard<std::mutex> const lock(mutex);
    video.clear();
    audio.clear();
    hasData = false;
}

void Sender::Impl::sendPicture(std::shared_ptr<ImageSample> frame)
{
    frame = adapter.adjustIfNeeded(frame);
    QImage const& image = frame->image();
    if (!VideoStreamAdapter::hasTransportLayout(image)) {
        // The transport takes 32-bit BGRA alone; another layout would reach the peer as a garbled picture.
        if (!loggedLayout) {
            loggedLayout = true;
            VZ_LOG(P7::Warning, vz::log::Channel::Network)
                << "Pictures of format " << int(image.format()) << " are not sent: the transport takes 32-bit BGRA";
        }
        return;
    }
    auto const rowBytes = std::size_t(image.width()) * 4;
    std::uint8_t const* pixels = image.constBits();
    if (std::size_t(image.bytesPerLine()) != rowBytes) {
        // The transport reads the rows back to back: a picture whose rows are padded goes as a packed copy.
        packed.resize(rowBytes * std::size_t(image.height()));
        for (int y = 0; y < image.height(); ++y) {
            std::memcpy(packed.data() + rowBytes * std::size_t(y), image.constScanLine(y), rowBytes);
        }
        pixels = packed.data();
    }
    PocketStageVideoFrame const record{const_cast<std::uint8_t*>(pixels),
                                       std::int32_t(rowBytes * std::size_t(image.height())),
                                       image.width(),
                                       image.height(),
                                       PocketStageVideoFormatBGRA,
                                       frame->startTime().count() * kNanosecondsPerMillisecond};
    target->sendVideo(&record);
}

void Sender::Impl::sendSound(std::vector<float> const& block)
{
    auto const frames = unsigned(block.size() / kSendChannels);
    converted.resize(block.size());
    core::audio::helpers::convert(converted.data(), frames, kSendChannels, block.data(), frames, kSendChannels);
    PocketStageAudioFrame const record{converted.data(), frames, kSendChannels, kSendRate, 0};
    target->sendAudio(&record);
}

} // namespace core::media::p2p
