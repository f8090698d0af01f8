/*
 * Turns the mixer's pull for sound into the movie's progress: readAudio pops pictures with their
 * sound, copies the samples out and publishes the picture in use, which currentVideoFrame hands to
 * the drawing side. The buffering flag is set when a pop comes back empty short of the end, and is
 * looked at again on the next read. A seek takes the same read lock, so it falls between two
 * reads.
 */
#include "libcore/media/movie/movie_callback.h"

#include "libcore/audio/helpers.h"
#include "libcore/media/audio_frame.h"
#include "libcore/media/frame.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/movie/movie.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/video/interfaces/i_core.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace core::media::movie {
namespace {

constexpr unsigned int kChannels = 2;

} // namespace

struct MovieCallback::Impl
{
    Impl(core::video::ICore* videoCore, std::shared_ptr<Movie> shared) : core(videoCore), movie(std::move(shared)) {}

    core::video::ICore* const core;
    std::shared_ptr<Movie> const movie;
    std::atomic<bool> paused{false};
    std::atomic<bool> buffering{false};

    // Guarded by frameLock.
    std::uint32_t audioOffset = 0;
    std::shared_ptr<Frame> currentFrame;
    // The picture from before a seek, shown until a new one is current.
    std::shared_ptr<Frame> heldFrame;
    mutable std::mutex frameLock;

    std::mutex readLock;
};

MovieCallback::MovieCallback(core::video::ICore* core, std::shared_ptr<Movie> movie)
    : d(std::make_unique<Impl>(core, std::move(movie)))
{}

MovieCallback::~MovieCallback() = default;

void MovieCallback::play()
{
    d->paused = false;
}

void MovieCallback::pause()
{
    d->paused = true;
}

bool MovieCallback::isPaused() const
{
    return d->paused;
}

bool MovieCallback::isBuffering() const
{
    return d->buffering;
}

void MovieCallback::setPosition(float position)
{
    // Without this lock a read under way could put a picture from before the seek back as the
    // current one.
    std::unique_lock<std::mutex> readLocker(d->readLock);
    if (d->core && d->core->renderType() == core::video::RenderType::OpenGL) {
        std::unique_lock<std::mutex> frameLocker(d->frameLock);
        d->heldFrame = std::move(d->currentFrame);
        d->currentFrame.reset();
        d->audioOffset = 0;
    }
    // Held to the movie's length, so that a fraction outside 0..1 (or not a number) seeks to an end of it.
    unsigned int const duration = d->movie->duration();
    // With a duration of 20000, 0.25 gives 5000 and 1.5 gives 30000, cut to 20000; a not-a-number
    // fails the first comparison and gives 0.
    float const target = float(duration) * position;
    d->movie->setPosition(target > 0.0f ? (target < float(duration) ? unsigned(target) : duration) : 0u);
}

float MovieCallback::position() const
{
    unsigned int const duration = d->movie->duration();
    if (duration == 0)
        return 0.0f;
    return float(d->movie->position()) / float(duration);
}

std::shared_ptr<IVideoSample> MovieCallback::currentVideoFrame() const
{
    std::unique_lock<std::mutex> locker(d->frameLock);
    if (d->currentFrame) {
        d->heldFrame.reset();
        return d->currentFrame->videoSample;
    }
    if (d->heldFrame)
        return d->heldFrame->videoSample;
    return {};
}

void MovieCallback::readAudio(float* destination, unsigned int frames, bool discard)
{
    if (frames == 0)
        return;
    // Silence first, so that the early returns and a read cut short leave the whole buffer
    // defined.
    audio::helpers::fill(destination, frames, kChannels, 0.0f);

    std::unique_lock<std::mutex> readLocker(d->readLock);
    if (d->buffering) {
        // This read stays silent even when the buffering is over; sound resumes with the next one.
        d->buffering = d->movie->isBuffering();
        return;
    }
    if (d->paused)
        return;

    std::shared_ptr<Frame> current;
    std::uint32_t offset = 0;
    {
        std::unique_lock<std::mutex> frameLocker(d->frameLock);
        // Working copies let the movie be popped without the frame lock; the read lock keeps a
        // seek from changing the originals meanwhile.
        current = d->currentFrame;
        offset = d->audioOffset;
    }
    unsigned int wanted = frames;
    while (wanted > 0) {
        // Also keeps the subtraction below from wrapping, as offset is then under the sample count
        // or 0.
        if (!current || !current->audioFrame() || current->audioFrame()->sampleCount() <= offset) {
            current = d->movie->popBufferedFrame();
            offset = 0;
        }
        if (!current) {
            d->buffering = d->movie->duration() != d->movie->position();
            break;
        }
        AudioFrame const* audio = current->audioFrame();
        unsigned int const available = audio ? audio->sampleCount() - offset : 0;
        // With 300 samples left of 1024 wanted, 300 are taken, and the next turn pops a picture
        // for the other 724.
        unsigned int const k = std::min(available, wanted);
        if (!discard && k > 0)
            audio::helpers::copy(destination, audio->data(offset), k, kChannels);
        {
            std::unique_lock<std::mutex> frameLocker(d->frameLock);
            d->currentFrame = current;
            offset += k;
            d->audioOffset = offset;
        }
        // A picture without sound (a zero-length picture) is shown and passed over at once.
        wanted -= k;
        destination += std::size_t(k) * kChannels;
    }
}

} // namespace core::media::movie
