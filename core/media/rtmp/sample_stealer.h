#pragma once

#include "libcore/media/i_sample_stealer.h"

#include <QObject>

#include <memory>

namespace core::media {
class Sample;
}

namespace core::media::rtmp {

class Broadcaster;

// Where the stealer's samples go, on the video and audio threads that push them.
class SampleReceiver
{
public:
    virtual ~SampleReceiver() = default;

    // One raw frame or block of sound; the receiver owns it from here on.
    virtual void onSample(core::media::Sample* sample) = 0;
};

// The broadcast's frame consumer: each composed frame and each block of mixed sound becomes a sample for the
// broadcaster. It takes them only while the broadcaster is grabbing and not paused, so a pause, or a queue that
// grew too long, stops the flow at its source. Its pushes run on the video and audio threads and only build a
// sample; the broadcaster does the locking.
class SampleStealer : public QObject, public core::ISampleStealer
{
public:
    // Neither is owned; the broadcaster owns the stealer and outlives it.
    SampleStealer(SampleReceiver* receiver, Broadcaster* broadcaster);
    ~SampleStealer() override;

    core::media::PixelFormat requiredVideoFormat() const override;
    bool canReceiveNextVideoFrame() const override;
    bool canChangeVideoFrameSize() const override;
    void pushVideoFrame(std::shared_ptr<core::media::ImageSample> const& frame) override;
    bool canReceiveNextAudioFrame() const override;
    void pushAudioFrame(float const* samples, std::uint32_t frameCount, std::chrono::milliseconds timestamp) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::rtmp
