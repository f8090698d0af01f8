#include "libcore/media/movie/movie_callback.h"

#include "libcore/audio/helpers.h"
#include "libcore/media/audio_frame.h"
#include "libcore/media/frame.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/movie/movie.h"
#include "libcore/video/i_core.h"
#include "libcore/video/render_type.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace core::media::movie {
namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned int kChannels = 2;
constexpr double kSampleRate = 44100.0;
// The mixer reads every movie once per 20 ms block while a playback output runs; sound left unread this long means
// none runs, and the steady clock plays the movie instead.
constexpr Clock::duration kUnreadSound = std::chrono::milliseconds(250);
// Two pictures taken further apart than this (the drawing thread stalled, the layer was hidden) do not play the
// time between at once: the steady clock starts again from the later one, as the sound resumes after a stall. It
// is well over the period of the slowest frame rate (5 a second), so that late frames there still play on.
constexpr Clock::duration kLongestStep = std::chrono::milliseconds(500);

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
    std::shared_ptr<Frame> heldFrame;
    mutable std::mutex frameLock;

    std::mutex readLock;

    // When readAudio last ran; the construction until it first does.
    std::atomic<Clock::rep> lastRead{Clock::now().time_since_epoch().count()};
    // The steady clock, guarded by readLock: the time it counts from, the sample frames it has played since then,
    // and when it last played; it runs only while the sound is not read.
    bool steadyRunning = false;
    Clock::time_point steadyFrom;
    std::uint64_t steadyPlayed = 0;
    Clock::time_point steadyLast;

    // Plays `frames` of the movie's sound into the destination (none: the sound is passed over), moving the
    // pictures with it. The read lock is held.
    void play(float* destination, unsigned int frames);
    // Without reads of the sound: plays what the steady clock says has passed since its last step.
    void followSteadyClock();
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
    std::unique_lock<std::mutex> readLocker(d->readLock);
    if (d->core && d->core->renderType() == core::video::RenderType::OpenGL) {
        std::unique_lock<std::mutex> frameLocker(d->frameLock);
        d->heldFrame = std::move(d->currentFrame);
        d->currentFrame.reset();
        d->audioOffset = 0;
    }
    // Held to the movie's length, so that a fraction outside 0..1 (or not a number) seeks to an end of it.
    unsigned int const duration = d->movie->duration();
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
    d->followSteadyClock();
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
    audio::helpers::fill(destination, frames, kChannels, 0.0f);
    d->lastRead = Clock::now().time_since_epoch().count();

    std::unique_lock<std::mutex> readLocker(d->readLock);
    // The sound is read again: it is the clock once more, from where the steady clock left the movie.
    d->steadyRunning = false;
    d->play(discard ? nullptr : destination, frames);
}

void MovieCallback::Impl::play(float* destination, unsigned int frames)
{
    if (buffering) {
        buffering = movie->isBuffering();
        return;
    }
    if (paused)
        return;

    std::shared_ptr<Frame> current;
    std::uint32_t offset = 0;
    {
        std::unique_lock<std::mutex> frameLocker(frameLock);
        current = currentFrame;
        offset = audioOffset;
    }
    unsigned int wanted = frames;
    while (wanted > 0) {
        if (!current || !current->audioFrame() || current->audioFrame()->sampleCount() <= offset) {
            current = movie->popBufferedFrame();
            offset = 0;
        }
        if (!current) {
            buffering = movie->duration() != movie->position();
            break;
        }
        AudioFrame const* audio = current->audioFrame();
        unsigned int const available = audio ? audio->sampleCount() - offset : 0;
        unsigned int const k = std::min(available, wanted);
        if (destination && k > 0)
            audio::helpers::copy(destination, audio->data(offset), k, kChannels);
        {
            std::unique_lock<std::mutex> frameLocker(frameLock);
            currentFrame = current;
            offset += k;
            audioOffset = offset;
        }
        // A picture without sound (a zero-length picture) is shown and passed over at once.
        wanted -= k;
        if (destination)
            destination += std::size_t(k) * kChannels;
    }
}

void MovieCallback::Impl::followSteadyClock()
{
    Clock::time_point const now = Clock::now();
    if (now - Clock::time_point(Clock::duration(lastRead.load())) < kUnreadSound)
        return;
    // The drawing thread does not wait: a read or a seek holds the lock only briefly, and the time it spends
    // is played at the next picture.
    std::unique_lock<std::mutex> readLocker(readLock, std::try_to_lock);
    if (!readLocker.owns_lock())
        return;
    if (!steadyRunning || now - steadyLast > kLongestStep) {
        steadyRunning = true;
        steadyFrom = now;
        steadyPlayed = 0;
        steadyLast = now;
        return;
    }
    steadyLast = now;
    auto const due = std::uint64_t(std::chrono::duration<double>(now - steadyFrom).count() * kSampleRate);
    if (due <= steadyPlayed)
        return;
    // As a read does: paused or buffering, the time passes and the movie stays where it is.
    auto const frames = unsigned(due - steadyPlayed);
    steadyPlayed = due;
    play(nullptr, frames);
}

} // namespace core::media::movie
