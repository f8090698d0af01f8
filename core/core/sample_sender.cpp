/*
 * Hands composed video frames and mixed audio to a list of registered consumers, in the order they
 * were added. A send first looks at an atomic on/off flag and then walks the list under a read
 * lock, so video and audio can run at once while a registration waits for both. Consumers are
 * called with that lock held: one that registers or unregisters from inside such a call would wait
 * for its own thread. sendVideoFrame() is offerVideoFrame() with a ready frame, so both keep the
 * same rules.
 */
#include "core/core/sample_sender.h"

#include "libcore/media/i_sample_stealer.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_format.h"
#include "libcore/misc/read_write_lockers.h"

#include <QDebug>
#include <QReadWriteLock>
#include <QVector>

#include <atomic>
#include <stdexcept>

namespace core {

struct SampleSender::Impl
{
    mutable QReadWriteLock lock{QReadWriteLock::NonRecursive};
    QVector<ISampleStealer*> stealers;
    // Atomic and outside the lock. A send reads it once at its start, so switching off lets a
    // fan-out already under way finish.
    std::atomic<bool> streamingEnabled{true};
};

SampleSender::SampleSender() : d(std::make_unique<Impl>()) {}

SampleSender::~SampleSender() = default;

bool SampleSender::isStreamingEnabled() const
{
    return d->streamingEnabled.load();
}

void SampleSender::setStreamingEnabled(bool enabled)
{
    d->streamingEnabled.store(enabled);
}

int SampleSender::registeredStealerCount() const
{
    misc::ReadLocker locker(d->lock);
    return d->stealers.size();
}

bool SampleSender::isStealerRegistered(ISampleStealer* stealer) const
{
    misc::ReadLocker locker(d->lock);
    return d->stealers.contains(stealer);
}

void SampleSender::registerStealer(ISampleStealer* stealer)
{
    if (!stealer) {
        throw std::invalid_argument("Invalid stealer pointer.");
    }
    misc::WriteLocker locker(d->lock);
    if (d->stealers.contains(stealer)) {
        throw std::runtime_error("Stealer has been already registered.");
    }
    d->stealers.append(stealer);
}

void SampleSender::unregisterStealer(ISampleStealer* stealer)
{
    bool removed = false;
    {
        misc::WriteLocker locker(d->lock);
        int const index = d->stealers.indexOf(stealer);
        if (index >= 0) {
            d->stealers.remove(index);
            removed = true;
        }
    }
    if (!removed) {
        qDebug() << "No sample stealer!";
    }
}

void SampleSender::sendVideoFrame(std::shared_ptr<media::ImageSample> const& frame)
{
    if (!frame) {
        throw std::invalid_argument("Invalid video frame pointer.");
    }
    // The lambda may hold the frame by reference, as offerVideoFrame() calls it only before it
    // returns.
    offerVideoFrame([&frame] { return frame; });
}

bool SampleSender::offerVideoFrame(std::function<std::shared_ptr<media::ImageSample>()> const& make)
{
    if (!d->streamingEnabled.load()) {
        return false;
    }
    std::shared_ptr<media::ImageSample> frame;
    bool given = false;
    // Scoped, so that the read lock goes with any exception: a lock left held would block the next registration
    // for ever.
    misc::ReadLocker locker(d->lock);
    for (ISampleStealer* stealer : qAsConst(d->stealers)) {
        if (!stealer->canReceiveNextVideoFrame()) {
            continue;
        }
        // Made for the first consumer that is ready, then shared. With three consumers and only
        // the first busy, make() runs at the second, the third gets the same frame, and the answer
        // is true.
        if (!frame) {
            frame = make();
            if (!frame) {
                // Still false here: a null frame can only turn up before the first push.
                return given;
            }
        }
        if (!media::isEqualPixelFormats(stealer->requiredVideoFormat(), frame->format())) {
            throw std::runtime_error("Unimplemented frame format");
        }
        stealer->pushVideoFrame(frame);
        given = true;
    }
    return given;
}

bool SampleSender::canChangeVideoFrameSize() const
{
    misc::ReadLocker locker(d->lock);
    for (ISampleStealer* stealer : qAsConst(d->stealers)) {
        if (!stealer->canChangeVideoFrameSize()) {
            return false;
        }
    }
    return true;
}

void SampleSender::sendAudioFrame(float const* samples, std::uint32_t frameCount, std::chrono::milliseconds timestamp)
{
    // A null buffer with a count of 0 passes and is still offered to the consumers.
    if (!samples && frameCount != 0) {
        throw std::invalid_argument("Invalid audio samples pointer.");
    }
    if (!d->streamingEnabled.load()) {
        return;
    }
    misc::ReadLocker locker(d->lock);
    for (ISampleStealer* stealer : qAsConst(d->stealers)) {
        if (stealer->canReceiveNextAudioFrame()) {
            stealer->pushAudioFrame(samples, frameCount, timestamp);
        }
    }
}

} // namespace core
