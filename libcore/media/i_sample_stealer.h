#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace core {

namespace media {
class ImageSample;
enum class PixelFormat : std::int32_t;
} // namespace media

// A consumer of the engine's output (virtual camera, RTMP, recorders), fed through core::IOutputConsumers. Its calls
// come from the video and audio threads while the sender's read lock is held: a consumer never registers or unregisters
// itself from inside them, and any lock it takes there comes after the sender's.
class ISampleStealer
{
public:
    virtual ~ISampleStealer() = default;

    virtual media::PixelFormat requiredVideoFormat() const = 0;
    // Back-pressure, state and throttling are the consumer's own.
    virtual bool canReceiveNextVideoFrame() const = 0;
    virtual bool canChangeVideoFrameSize() const = 0;
    // The very frame that was composed; the consumer may keep the pointer.
    virtual void pushVideoFrame(std::shared_ptr<media::ImageSample> const& frame) = 0;
    virtual bool canReceiveNextAudioFrame() const = 0;
    // Interleaved samples, frameCount sample frames of one float per channel; the consumer copies what it needs
    // before returning.
    virtual void pushAudioFrame(float const* samples, std::uint32_t frameCount,
                                std::chrono::milliseconds timestamp) = 0;
};

} // namespace core
