/*
 * Buffers one viewer's share of a hub's output: setVideoSample and pushAudio fill a delay buffer
 * and a sound buffer, which currentVideoSample and readAudio empty. Sound is held back until the
 * delay buffer is ready, and sound older than the first picture is skipped once, so that both
 * start together. The client mutex guards state, error and the pause flag, while the last sample
 * and the parent link are accessed atomically without it. setBufferTimeMs replaces both buffers
 * and must therefore run before a hub starts delivering.
 */
#include "libcore/media/ip_camera/hub_client.h"

#include "libcore/media/audio_buffer.h"
#include "libcore/media/common/delay_buffer.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/ip_camera/hub.h"

#include <mutex>

#include <algorithm>
#include <atomic>

namespace core::media::ip_camera {

namespace {
constexpr unsigned int kSampleRate = 44100;
constexpr unsigned int kChannels = 2;
// Interleaved stereo values a millisecond, times 1000.
constexpr long long kFramesPerSecondTimesChannels = 88200;
} // namespace

struct HubClient::Impl
{
    std::mutex mutex;
    QString name;
    QString url;
    StreamState state = StreamState::Connecting;
    Error error = Error::Unknown;
    // Written under mutex; atomic so that currentVideoSample reads it without the mutex.
    std::atomic<bool> paused{false};
    std::shared_ptr<IVideoSample> lastSample; // atomic shared-pointer operations only
    std::unique_ptr<AudioBuffer> audio;
    std::unique_ptr<common::DelayBuffer> delay;
    std::shared_ptr<HubShared> parent; // atomic shared-pointer operations only
    // These two hold the time of the first sound and the first picture; -1 means none has arrived
    // yet.
    std::atomic<long long> firstAudioMs{-1};
    std::atomic<long long> firstVideoMs{-1};
    std::atomic<bool> leadingAudioDropped{false};
};

HubClient::HubClient(QString const& name, QString const& url) : d(std::make_unique<Impl>())
{
    d->name = name;
    d->url = url;
    d->audio = std::make_unique<AudioBuffer>(kSampleRate, kChannels, kSampleRate);
    d->delay = std::make_unique<common::DelayBuffer>(0, kDelayReadyCount, kDelayMaxCount);
}

HubClient::~HubClient() = default;

void HubClient::setParentHub(Hub* hub)
{
    std::atomic_store(&d->parent, hub ? hub->shared() : std::shared_ptr<HubShared>());
}

std::shared_ptr<HubShared> HubClient::parentShared() const
{
    return std::atomic_load(&d->parent);
}

// Twice the frames the buffer time spans, but not below kDelayReadyCount: 1000 ms at 30 frames a
// second spans 30, so 60 is compared with that minimum. The rate is capped at 1000.
unsigned long HubClient::delayFrameBound(int ms, unsigned int fps)
{
    auto const spanned = std::uint64_t(std::clamp(ms, 0, kMaxBufferTimeMs)) * std::min(fps, 1000u) / 1000;
    return static_cast<unsigned long>(std::max<std::uint64_t>(kDelayReadyCount, 2 * spanned));
}

void HubClient::setBufferTimeMs(int ms, unsigned int fps)
{
    int const clamped = std::clamp(ms, 0, kMaxBufferTimeMs);
    // 64-bit: a minute gives 5,336,100 frames, far from any limit.
    auto const frames = static_cast<unsigned int>(clamped * kFramesPerSecondTimesChannels / 1000 + kSampleRate);
    // The size is the buffer time's worth plus a reserve of 44100: 1000 ms gives 88200 + 44100 =
    // 132300. Whatever the old buffer held is discarded.
    d->audio = std::make_unique<AudioBuffer>(frames, kChannels, kSampleRate);
    unsigned long const bound = delayFrameBound(clamped, fps);
    d->delay = std::make_unique<common::DelayBuffer>(static_cast<std::uint64_t>(clamped), bound, bound);
}

unsigned int HubClient::audioCapacity() const
{
    return d->audio->capacity();
}

unsigned int HubClient::availableAudioFrames() const
{
    return d->audio->availableFrames();
}

StreamState HubClient::state() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->state;
}

void HubClient::setState(StreamState state)
{
    std::unique_lock<std::mutex> lock(d->mutex);
    d->state = state;
}

Error HubClient::error() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->error;
}

void HubClient::setError(Error error)
{
    std::unique_lock<std::mutex> lock(d->mutex);
    d->error = error;
}

QString HubClient::name() const
{
    return d->name;
}

QString HubClient::url() const
{
    return d->url;
}

void HubClient::play()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    d->paused = false;
}

bool HubClient::isPaused() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->paused;
}

void HubClient::pause()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    d->paused = true;
}

// Keeps the client mutex until the same thread calls unlockVideoFrame. Meanwhile setVideoSample
// blocks, and with it the hub, which calls it under its own mutex. The holder must not call
// methods that lock this mutex, such as state or pause, nor those that take the hub mutex, such as
// resolution. currentVideoSample takes neither.
void HubClient::lockVideoFrame()
{
    d->mutex.lock();
}

void HubClient::unlockVideoFrame()
{
    d->mutex.unlock();
}

void HubClient::setVideoSample(std::shared_ptr<IVideoSample> const& sample)
{
    if (!sample)
        return;
    std::unique_lock<std::mutex> lock(d->mutex);
    long long expected = -1;
    // Succeeds only while the value is still -1, so later pictures leave it alone. It is recorded
    // even when paused.
    d->firstVideoMs.compare_exchange_strong(expected, static_cast<long long>(sample->startTime().count()));
    // Pictures that arrive during a pause are dropped, so no backlog builds up for the resume.
    if (!d->paused)
        d->delay->push(sample, false);
}

std::shared_ptr<IVideoSample> HubClient::currentVideoSample()
{
    if (d->paused.load())
        return std::atomic_load(&d->lastSample);
    long long const firstAudio = d->firstAudioMs.load();
    long long const firstVideo = d->firstVideoMs.load();
    // The exchange stands last so that the flag is used up only when there really is a lead to
    // drop; a call made before both times are known leaves it unset.
    if (firstAudio >= 0 && firstVideo >= 0 && firstAudio < firstVideo && !d->leadingAudioDropped.exchange(true)) {
        // The sound that came before the first picture would put the sound ahead of the pictures for good.
        long long const lead = (firstVideo - firstAudio) * kFramesPerSecondTimesChannels / 1000;
        // With first sound at 1000 ms and first picture at 1500 ms, lead is 500 * 88200 / 1000 =
        // 44100; the skip is limited to what the buffer holds.
        unsigned int const available = d->audio->availableFrames();
        d->audio->skipSamples(static_cast<unsigned int>(std::min<long long>(lead, available)));
        d->firstAudioMs = firstVideo;
    }
    // When no picture is due the previous one is returned again, so the caller keeps something to
    // show; before the first picture the result is null.
    if (std::shared_ptr<IVideoSample> const due = d->delay->pop()) {
        std::atomic_store(&d->lastSample, due);
        return due;
    }
    return std::atomic_load(&d->lastSample);
}

// Does not look at the pause flag: sound is still written while the client is paused.
void HubClient::pushAudio(float const* frames, unsigned int count, long long timestampMs)
{
    if (!frames || count == 0)
        return;
    long long expected = -1;
    d->firstAudioMs.compare_exchange_strong(expected, timestampMs);
    d->audio->write(frames, count, timestampMs);
}

unsigned int HubClient::readAudio(float* output, unsigned int count)
{
    // The sound starts when the pictures do.
    if (!output || !d->delay->isReady())
        return 0;
    return d->audio->read(output, count);
}

bool HubClient::hasAudio() const
{
    // The local shared pointer keeps the mutex alive even if the hub is destroyed meanwhile;
    // `alive` is then read under that mutex.
    std::shared_ptr<HubShared> const parent = parentShared();
    if (!parent)
        return false;
    std::unique_lock<std::mutex> lock(parent->mutex);
    return parent->alive && parent->hasAudio;
}

std::shared_ptr<IVideoSample> HubClient::lastVideoSample() const
{
    return std::atomic_load(&d->lastSample);
}

QSize HubClient::resolution() const
{
    std::shared_ptr<HubShared> const parent = parentShared();
    if (!parent)
        return QSize(-1, -1);
    std::unique_lock<std::mutex> lock(parent->mutex);
    return parent->alive ? parent->resolution : QSize(-1, -1);
}

QRectF HubClient::croppedRect() const
{
    std::shared_ptr<HubShared> const parent = parentShared();
    if (!parent)
        return Hub::defaultCroppedRect();
    std::unique_lock<std::mutex> lock(parent->mutex);
    return parent->alive ? parent->croppedRect : Hub::defaultCroppedRect();
}

void HubClient::setCroppedRect(QRectF const& rect)
{
    std::shared_ptr<HubShared> const parent = parentShared();
    if (!parent)
        return;
    // Called without the hub mutex, because storeCroppedRect locks it itself.
    storeCroppedRect(*parent, rect);
}

} // namespace core::media::ip_camera
