#include "libcore/media/movie/file_impl.h"

#include "libcore/media/audio_frame.h"
#include "libcore/media/frame.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/misc/mac/audio_track.h"
#include "libcore/media/misc/mac/video_track.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <mutex>

namespace core::media::misc::mac {
namespace {

constexpr unsigned int kChannels = 2;
constexpr unsigned int kSampleRate = 44100;
// How long a decoded picture waits for its sound before it goes out with what there is.
constexpr std::chrono::milliseconds kSoundWait{250};
// How close to the end the newest decoded picture must end for the video to count as decoded to its end: the
// container may round its length up past the last picture.
constexpr unsigned int kEndSlackMs = 100;

} // namespace

struct FileImpl::Impl
{
    Impl(core::video::ICore* core, QString const& path) : audio(path, 0, kChannels, kSampleRate), video(path, 0, core)
    {}

    bool audioUsable() const { return audio.error() == 0 && audio.isCreated(); }

    // The sound of a picture ending at endMs is there: enough is decoded, the track has decoded to its end, or it
    // has kept the picture waiting too long.
    bool soundReady(unsigned int needed, unsigned int endMs, std::chrono::steady_clock::time_point since) const
    {
        if (!audioUsable())
            return true;
        if (audio.bufferedSampleCount() >= needed)
            return true;
        unsigned int const buffered = audio.bufferedPosition();
        unsigned int const length = audio.duration();
        // Decoded through the picture's end, or to the end of the sound (which may stop a little short of it).
        if (buffered >= endMs || (length > 0 && buffered + kEndSlackMs >= length))
            return true;
        return std::chrono::steady_clock::now() - since >= kSoundWait;
    }

    // Order matters: the video track is destroyed before the audio track.
    AudioTrack audio;
    VideoTrack video;

    std::mutex pendingLock;
    std::shared_ptr<IVideoSample> pending;
    std::chrono::steady_clock::time_point pendingSince;
};

FileImpl::FileImpl(core::video::ICore* core, QString const& path) : d(std::make_unique<Impl>(core, path)) {}

FileImpl::~FileImpl() = default;

unsigned int FileImpl::audioFramesFor(long long startMs, long long endMs)
{
    if (endMs <= startMs)
        return 0;
    std::uint64_t const frames = std::uint64_t(endMs - startMs) * kSampleRate / 1000;
    return unsigned(std::min<std::uint64_t>(frames, std::numeric_limits<std::uint32_t>::max()));
}

int FileImpl::state() const
{
    if (d->audio.isCreating() || d->video.isCreating())
        return 0;
    return d->video.error() == 0 ? 2 : 1;
}

int FileImpl::error() const
{
    return d->video.error();
}

bool FileImpl::isBuffering() const
{
    if (d->video.isBufferFull())
        return false;
    // Fewer pictures than the queue holds are left near the end, so it never fills there: once the newest decoded
    // picture reaches the end, or the end has been played, nothing is missing any more.
    unsigned int const length = d->video.duration();
    if (length == 0)
        return true;
    return d->video.bufferedPosition() + kEndSlackMs < length && d->video.position() < length;
}

unsigned int FileImpl::duration() const
{
    return d->video.duration();
}

unsigned int FileImpl::position() const
{
    return d->video.position();
}

unsigned int FileImpl::bufferedPosition() const
{
    unsigned int const video = d->video.bufferedPosition();
    if (!d->audioUsable())
        return video;
    return std::min(video, d->audio.bufferedPosition());
}

void FileImpl::setPosition(unsigned int position)
{
    if (position == d->video.position())
        return;
    {
        std::unique_lock<std::mutex> locker(d->pendingLock);
        d->pending.reset();
    }
    d->video.setPosition(position);
    d->audio.setPosition(position);
}

std::shared_ptr<Frame> FileImpl::popBufferedFrame()
{
    if (d->audio.isCreating() || d->video.isCreating() || d->video.error() != 0)
        return {};

    std::unique_lock<std::mutex> locker(d->pendingLock);
    if (!d->pending) {
        d->pending = d->video.popNextSample();
        if (!d->pending)
            return {};
        d->pendingSince = std::chrono::steady_clock::now();
    }
    long long const startMs = d->pending->startTime().count();
    long long const endMs = d->pending->endTime().count();
    unsigned int const frames = audioFramesFor(startMs, endMs);
    if (!d->soundReady(frames, unsigned(std::max(0LL, endMs)), d->pendingSince))
        return {};
    std::shared_ptr<IVideoSample> picture = std::move(d->pending);
    locker.unlock();

    auto* audio = new AudioFrame(nullptr, frames, kChannels, kSampleRate, std::uint32_t(std::max(0LL, startMs)));
    auto frame = std::make_shared<Frame>(audio, nullptr);
    if (frames > 0 && d->audioUsable())
        d->audio.read(audio->data(), frames);
    frame->videoSample = std::move(picture);
    return frame;
}

QSize FileImpl::frameSize() const
{
    return d->video.frameSize();
}

bool FileImpl::isAudioAvailable() const
{
    return d->audio.error() == 0;
}

} // namespace core::media::misc::mac
