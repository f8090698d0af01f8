#pragma once

#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>

namespace platform::metal {
class CommandBuffer;
class ComputePipeline;
class Device;
} // namespace platform::metal

namespace core::video::metal {

class RenderEngine;
class Texture;

// What the kernel "interAreaDownscale" is told (its bytes of index 0).
struct DownscaleParams
{
    // The source rectangle's left and top.
    std::uint32_t srcOffset[2] = {0, 0};
    // Source pixels per target pixel, across and down.
    float scales[2] = {0.f, 0.f};
    // 1 / (scales[0] * scales[1]).
    float invArea = 0.f;
};
static_assert(sizeof(DownscaleParams) == 20, "The kernel reads the parameters as 20 bytes.");

// The part of sourceRect (right and bottom inclusive, as QRect has them) that lies in a source of that size; the
// whole source when none of it does.
QRect downscaleSourceRect(QSize sourceSize, QRect const& sourceRect);
// The parameters of a downscale of that part of the source into a target of that size.
DownscaleParams downscaleParams(QRect const& clampedRect, QSize targetSize);

// Shrinks a rectangle of one texture into another by area averaging: every target pixel is the mean of the source
// area it covers, the source pixels cut by the area's edges weighted by the part of them it covers. Meant for
// shrinking (scales of 1 and more); the portrait-matting pipeline brings a region of the frame down to its
// network's input with it.
//
// Threads: interpolate() only records into the caller's command buffer, on the thread that records it.
class InterAreaDownscaler
{
public:
    // Builds the kernel; a kernel the device refuses logs "Failure to initialize a downsampler: " and why, and
    // leaves the downscaler invalid (a library without the kernel has logged that itself).
    explicit InterAreaDownscaler(RenderEngine* engine);
    ~InterAreaDownscaler();

    InterAreaDownscaler(InterAreaDownscaler const&) = delete;
    InterAreaDownscaler& operator=(InterAreaDownscaler const&) = delete;

    bool isValid() const;

    // Records the downscale of sourceRect of the source (clamped as downscaleSourceRect does) into the whole
    // target; the caller commits the buffer. Both are textures of the back-end's own (BGRA8); the source area is
    // copied into an image the kernel can read first, in the same buffer. Nothing is recorded without storage on
    // either side or on an invalid downscaler.
    void interpolate(Texture* source, QRect const& sourceRect, Texture* target,
                     std::shared_ptr<platform::metal::CommandBuffer> const& commandBuffer);

private:
    std::shared_ptr<platform::metal::Device> m_device;
    std::shared_ptr<platform::metal::ComputePipeline> m_pipeline;
};

} // namespace core::video::metal
