#pragma once

#include "libcore/media/i_output_consumers.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace core {

class ISampleStealer;

namespace media {
class ImageSample;
}

// The one way out of the engine for composed frames and mixed audio: offers each to the registered consumers in
// registration order. Nothing is converted or copied; consumers are not owned.
//
// Video is sent on the video thread and audio on the audio thread, both under the read lock, so they run side by
// side; registration takes the write lock, so once unregisterStealer() returns the consumer gets no further call.
class SampleSender final : public IOutputConsumers
{
public:
    SampleSender();
    ~SampleSender() override;

    SampleSender(SampleSender const&) = delete;
    SampleSender& operator=(SampleSender const&) = delete;

    bool isStreamingEnabled() const;
    // While off, neither video nor audio reaches any consumer.
    void setStreamingEnabled(bool enabled);

    int registeredStealerCount() const;
    bool isStealerRegistered(ISampleStealer* stealer) const override;
    // Appends at the end. Throws std::invalid_argument for a null pointer and std::runtime_error for a consumer
    // already registered (the list stays as it was).
    void registerStealer(ISampleStealer* stealer) override;
    // The others keep their order; an unknown consumer only writes a debug message.
    void unregisterStealer(ISampleStealer* stealer) override;

    // Offers the frame to every consumer that can take one now. A consumer that can but requires a format unequal to
    // the frame's ends the fan-out with std::runtime_error: the consumers after it do not get this frame. Errors of
    // the consumers pass through unchanged. Throws std::invalid_argument for a null frame.
    void sendVideoFrame(std::shared_ptr<media::ImageSample> const& frame);
    // The same for a frame made only when a consumer takes it: make() runs once, for the first consumer that can
    // take a frame now, and not at all when none can. A null frame from it ends the fan-out. True when a consumer
    // was given the frame.
    bool offerVideoFrame(std::function<std::shared_ptr<media::ImageSample>()> const& make) override;
    // False when any consumer refuses; asked whether streaming is on or not.
    bool canChangeVideoFrameSize() const override;
    // Throws std::invalid_argument for a null buffer that claims sample frames.
    void sendAudioFrame(float const* samples, std::uint32_t frameCount, std::chrono::milliseconds timestamp) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core
