/*
 * Wraps composed frames and mixed sound in heap-allocated samples and hands them to the receiver,
 * which takes ownership. The two canReceive methods ask the broadcaster whether it is grabbing;
 * the push methods do not check that again.
 */
#include "core/media/rtmp/sample_stealer.h"

#include "core/media/rtmp/broadcaster.h"
#include "libcore/media/pixel_format.h"
#include "libcore/media/sample.h"

#include <cstring>

namespace core::media::rtmp {

struct SampleStealer::Impl
{
    SampleReceiver* receiver = nullptr;
    Broadcaster* broadcaster = nullptr;
};

SampleStealer::SampleStealer(SampleReceiver* receiver, Broadcaster* broadcaster) : d(std::make_unique<Impl>())
{
    d->receiver = receiver;
    d->broadcaster = broadcaster;
}

SampleStealer::~SampleStealer() = default;

core::media::PixelFormat SampleStealer::requiredVideoFormat() const
{
    return core::media::PixelFormat::ARGB32;
}

bool SampleStealer::canReceiveNextVideoFrame() const
{
    return d->broadcaster && d->broadcaster->isGrabbing();
}

bool SampleStealer::canChangeVideoFrameSize() const
{
    return true;
}

void SampleStealer::pushVideoFrame(std::shared_ptr<core::media::ImageSample> const& frame)
{
    // An empty frame, or a stealer without a receiver, is dropped before anything is allocated.
    if (!frame || !d->receiver)
        return;
    d->receiver->onSample(new core::media::Sample(frame));
}

bool SampleStealer::canReceiveNextAudioFrame() const
{
    return d->broadcaster && d->broadcaster->isGrabbing();
}

void SampleStealer::pushAudioFrame(float const* samples, std::uint32_t frameCount, std::chrono::milliseconds timestamp)
{
    if (!samples || !d->receiver)
        return;
    // Each audio frame holds two floats, one per channel: 1024 frames make 2048 values, or 8192
    // bytes.
    std::uint32_t const values = frameCount * 2u;
    auto* sample = new core::media::Sample(static_cast<std::uint64_t>(values) * sizeof(float));
    sample->type = core::media::SampleType::Audio;
    sample->timestamp = timestamp;
    // Copied, so the sample does not depend on the caller's buffer once this returns.
    std::memcpy(sample->data(), samples, static_cast<std::size_t>(values) * sizeof(float));
    d->receiver->onSample(sample);
}

} // namespace core::media::rtmp
