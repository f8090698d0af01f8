#include "libcore/video/effects/vzv2/objects/gif_animation.h"

#include "libcore/log/log_wrapper.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QMovie>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace core::video::effects::vzv2 {

namespace {

// More frames than this are scaled on every request instead of being kept: a long animation at a large size would
// hold hundreds of MB.
constexpr int maxCachedFrames = 60;
// A kept frame is reused while the asked size stays this close, so a size that jitters by a pixel while the effect
// is dragged does not scale again.
constexpr int sizeTolerance = 2;

} // namespace

struct GIFAnimation::Impl
{
    QByteArray data;
    std::unique_ptr<QBuffer> buffer;
    std::unique_ptr<QMovie> movie;
    QElapsedTimer timer;
    std::int64_t dueTime = 0;
    int lastFrame = -1;
    QImage image;
    // The sizes the current image and the kept frames were asked for: a frame fitted into a size of other
    // proportions is smaller than that size, and comparing with its own size would scale it again on every call.
    QSize imageRequest;
    bool repeat = true;
    bool cached = false;
    std::vector<QImage> cache;
    std::vector<QSize> cacheRequests;
    std::atomic<bool> restartRequested{true};

    // A frame's delay; a damaged image may report a negative one, which counts as none.
    int delay() const { return std::max(0, movie->nextFrameDelay()); }

    // The decoder over the bytes, before its first frame.
    void openDecoder()
    {
        movie.reset();
        buffer = std::make_unique<QBuffer>(&data);
        buffer->open(QIODevice::ReadOnly);
        // An empty format lets the decoders recognise GIF or WebP from the content.
        movie = std::make_unique<QMovie>(buffer.get(), QByteArray());
        if (cached)
            movie->setCacheMode(QMovie::CacheAll);
    }

    void open()
    {
        openDecoder();
        dueTime = delay();
        timer.start();
        int const count = movie->frameCount();
        if (count > maxCachedFrames) {
            VZ_LOG(P7::Warning, vz::log::Channel::Effects) << "GIF is too big to cache, frame count: " << count;
            cached = false;
        } else {
            movie->setCacheMode(QMovie::CacheAll);
            cached = true;
            cache.assign(std::size_t(std::max(0, count)), QImage());
            cacheRequests.assign(cache.size(), QSize());
        }
    }

    // Puts the decoder on frame 0. Stepping on from the last frame fails for a picture that its file says to play
    // once, and an uncached decoder cannot jump back from the middle (a failed jump even leaves it stuck), so a
    // decoder that does not get there is made anew and stepped once, which costs one frame's decoding.
    void toFirstFrame()
    {
        if (movie->currentFrameNumber() == 0 && !movie->currentImage().isNull())
            return;
        if (movie->jumpToFrame(0) && movie->currentFrameNumber() == 0)
            return;
        openDecoder();
        movie->jumpToNextFrame();
    }

    // false at the end: a still image, or the last frame of an animation that does not repeat.
    bool advance()
    {
        int const count = movie->frameCount();
        if (count < 2)
            return false;
        int next = movie->currentFrameNumber() + 1;
        if (next >= count) {
            if (!repeat) {
                if (cached)
                    std::fill(cache.begin(), cache.end(), QImage());
                return false;
            }
            toFirstFrame();
            if (movie->currentFrameNumber() != 0)
                return false;
        } else if (!movie->jumpToFrame(next)) {
            return false;
        }
        dueTime += delay();
        return true;
    }

    QImage scaledFrame(QSize const& size) const
    {
        QImage const frame = movie->currentImage();
        if (frame.isNull())
            return QImage();
        return frame.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
};

GIFAnimation::GIFAnimation(QByteArray const& data, bool repeat) : d(std::make_unique<Impl>())
{
    d->data = data;
    d->repeat = repeat;
}

GIFAnimation::~GIFAnimation()
{
    // The decoder reads from the buffer, so it goes first.
    d->movie.reset();
    d->buffer.reset();
}

QImage GIFAnimation::currentFrame(QSize const& size) const
{
    if (!d->movie)
        d->open();

    std::int64_t elapsed = 0;
    if (d->restartRequested.load()) {
        d->dueTime = 0;
        d->timer.restart();
        d->lastFrame = 0;
        d->toFirstFrame();
        d->dueTime += d->delay();
        d->image = QImage();
        d->imageRequest = QSize();
        d->restartRequested.store(false);
    } else {
        elapsed = d->timer.elapsed();
    }

    // Frames are skipped when the video is drawn more slowly than the animation runs. Once a whole cycle has been
    // stepped through and the due time is still behind, whole cycles are skipped at once; a cycle whose delays are
    // all zero would otherwise keep this loop turning for ever on the video thread.
    int const count = d->movie->frameCount();
    int steps = 0;
    std::int64_t cycleStart = d->dueTime;
    while (d->dueTime < elapsed) {
        if (!d->advance())
            break;
        if (++steps == count) {
            std::int64_t const cycle = d->dueTime - cycleStart;
            if (cycle <= 0) {
                d->dueTime = elapsed;
                break;
            }
            if (d->dueTime < elapsed)
                d->dueTime += (elapsed - d->dueTime) / cycle * cycle;
            steps = 0;
            cycleStart = d->dueTime;
        }
    }

    int const frame = d->movie->currentFrameNumber();
    if (frame == d->lastFrame && !d->image.isNull() && d->imageRequest == size)
        return d->image.copy();
    d->lastFrame = frame;
    if (frame < 0)
        return d->image.copy();

    if (d->cached && std::size_t(frame) < d->cache.size()) {
        QImage& slot = d->cache[std::size_t(frame)];
        QSize& slotRequest = d->cacheRequests[std::size_t(frame)];
        if (slot.isNull() || std::abs(slotRequest.width() - size.width()) > sizeTolerance ||
            std::abs(slotRequest.height() - size.height()) > sizeTolerance) {
            d->image = d->scaledFrame(size);
            slot = d->image;
            slotRequest = size;
        } else {
            d->image = slot;
        }
        d->imageRequest = slotRequest;
    } else {
        d->image = d->scaledFrame(size);
        d->imageRequest = size;
    }
    return d->image.copy();
}

void GIFAnimation::restart()
{
    d->restartRequested.store(true);
}

} // namespace core::video::effects::vzv2
