#pragma once

#include <QRect>
#include <QRectF>

#include <memory>

namespace core::video {
struct LayerTransform;
}

namespace core::video::metal {

class IPainterFilter;
class PainterFunction;
class RenderContext;
class Texture;

// Draws textures, or noise, into one target texture. The draws go into the context's batch (CommandQueue::batch),
// where consecutive draws into one target share a render pass; the queue keeps them in call order, each blending
// over the ones before it, and runs them once a read-back or another commit on the device commits the batch. The
// first draw after the target was marked for clearing clears it with its clear colour.
//
// Threads: the video thread's.
class Painter
{
public:
    // The target is not owned; without one nothing is drawn.
    Painter(RenderContext* context, Texture* target);
    ~Painter();

    Painter(Painter const&) = delete;
    Painter& operator=(Painter const&) = delete;

    // The whole source into the target rectangle (target pixels), placed by the transform. affected, when given,
    // receives the target pixels drawn over.
    void drawFrame(Texture* source, QRectF const& targetRect, LayerTransform const& transform, QRect* affected);
    // The source rectangle (source pixels) of the source.
    void drawFrame(Texture* source, QRectF const& targetRect, QRectF const& sourceRect, LayerTransform const& transform,
                   QRect* affected);
    // The filter, when given, may bring a noise function of its own.
    void drawNoise(QRectF const& targetRect, IPainterFilter* filter, QRect* affected);
    void resetOutputTexture(Texture* target);

    Texture* target() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::metal
