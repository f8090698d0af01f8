#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace core {

class ISampleStealer;

namespace media {
class ImageSample;
}

// The consumers of the engine's output as the engine's own threads and the outputs see them: the video thread offers
// each composed frame, the audio thread each mixed block, and the outputs (recorder, RTMP, the virtual camera) put
// themselves on or take themselves off the set. The set itself lives with the engine root (core::SampleSender); its
// header says what each call does and on which thread.
class IOutputConsumers
{
public:
    virtual ~IOutputConsumers() = default;

    virtual bool isStealerRegistered(ISampleStealer* stealer) const = 0;
    virtual void registerStealer(ISampleStealer* stealer) = 0;
    virtual void unregisterStealer(ISampleStealer* stealer) = 0;

    virtual bool offerVideoFrame(std::function<std::shared_ptr<media::ImageSample>()> const& make) = 0;
    virtual bool canChangeVideoFrameSize() const = 0;
    virtual void sendAudioFrame(float const* samples, std::uint32_t frameCount,
                                std::chrono::milliseconds timestamp) = 0;
};

} // namespace core
