#pragma once

#include "libcore/video/interfaces/render/back_end_objects.h"

#include <QRect>
#include <QRectF>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::metal {
class RenderPipeline;
}

namespace core::video::metal {

class RenderContext;

// One region of a frame to blur as the blur shader reads it: its pixels, inclusive, and its radius.
struct BlurRegion
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t radius = 0;
    std::int32_t unused[3] = {0, 0, 0};
};
static_assert(sizeof(BlurRegion) == 32, "the blur shader reads two integer quadruples a region");
// The regions one draw of the blur shader takes (its block holds a header of 16 bytes and as many as fit in 16 KiB).
constexpr std::size_t kRegionsPerDraw = 511;

// Blurs the blur areas of a composed frame on the GPU, the same picture as the software blur gives for a frame in
// main memory: a box blur of radius 5 of each area, clipped to the area, from the frame's own pixels, the last area
// winning where they overlap; areas under four pixels wide or one pixel high stay sharp. The result is a frame of
// the painter's own, drawn into the context's batch after the frame's draws; the frame handed in is not changed.
//
// Threads: resetMask and setVisible from any thread, applyBlur from one thread at a time (the video thread). The
// lock guards the mask and the kept frame only, and is not held while the blur is recorded.
class BlurPainter : public render::IBlurPainter
{
public:
    // The context is not owned and outlives the painter.
    explicit BlurPainter(RenderContext* context);
    ~BlurPainter() override;

    BlurPainter(BlurPainter const&) = delete;
    BlurPainter& operator=(BlurPainter const&) = delete;

    // Rectangles in frame coordinates from 0 to 1, y downwards.
    void resetMask(std::list<QRectF> const& mask) override;
    // The frame itself when there is nothing to blur (an empty mask, or areas too small); null for a null frame,
    // one that is not a texture of this back-end, or when the blur cannot be drawn. Otherwise the painter's own
    // frame, which is reused for the next blur only once nobody else holds it.
    std::shared_ptr<media::IVideoSample> applyBlur(std::shared_ptr<media::IVideoSample>& frame) override;
    // Hidden: the kept frame is dropped, so that no GPU memory is held for a blur nobody sees.
    void setVisible(bool visible) override;

    // Whether the blur pipeline was built.
    bool isValid() const { return m_pipeline != nullptr; }
    // The areas of the mask that blur on a frame of that size, in mask order: each cut to the frame, with the
    // radius the area can hold; areas that stay sharp are left out.
    static std::vector<BlurRegion> regionsFor(std::list<QRectF> const& mask, QSize const& frameSize);

private:
    RenderContext* const m_context;
    std::shared_ptr<platform::metal::RenderPipeline> m_pipeline;
    mutable std::mutex m_mutex;
    std::list<QRectF> m_mask;
    std::shared_ptr<media::IVideoSample> m_cached;
};

} // namespace core::video::metal
