#include "libcore/video/metal/painter/painter.h"

#include "libcore/video/layer_transform.h"
#include "libcore/video/metal/command_queue.h"
#include "libcore/video/metal/painter/i_painter_filter.h"
#include "libcore/video/metal/painter/painter_function.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/metal/texture.h"
#include "platform/metal/command_buffer.h"
#include "platform/metal/resources.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace core::video::metal {

class Painter::Impl
{
public:
    Impl(RenderContext* c, Texture* t) : context(c), target(t) {}

    // The function a frame draw uses: the filter's own, or the painter's.
    PainterFunction* frameFunction(LayerTransform const& transform)
    {
        auto* const filter = dynamic_cast<IPainterFilter*>(transform.gpuLayerTransform);
        if (PainterFunction* const own = filter ? filter->drawFrameFunction() : nullptr)
            return own;
        if (!frame)
            frame = std::make_unique<PainterFunctionFrame>(context, nullptr);
        return frame.get();
    }

    PainterFunction* noiseFunction(IPainterFilter* filter)
    {
        if (PainterFunction* const own = filter ? filter->drawNoiseFunction() : nullptr)
            return own;
        if (!noise)
            noise = std::make_unique<PainterFunctionNoise>(context, nullptr);
        return noise.get();
    }

    void draw(PainterFunction* function, Texture* source, QRectF const& targetRect, QRectF const& sourceRect,
              QRect* affected);

    RenderContext* const context;
    Texture* target = nullptr;
    std::unique_ptr<PainterFunctionFrame> frame;
    std::unique_ptr<PainterFunctionNoise> noise;
};

namespace {

// Whether a draw into the rectangle of the target can be encoded at all: a render target with storage, and a
// viewport with an area.
bool canDrawInto(Texture* target, QRectF const& targetRect)
{
    if (!target || !target->nativeTexture())
        return false;
    if (!(target->nativeTexture()->usage() & platform::metal::ImageRenderTarget))
        return false;
    return targetRect.width() > 0 && targetRect.height() > 0;
}

// Whether the frame function's quad, drawn through the viewport, covers the centre of every pixel of a target of
// that size (with a quarter of a pixel to spare, against rounding).
bool coversTarget(TransformMatrix const& matrix, QRectF const& viewport, QSize const& target)
{
    double left = std::numeric_limits<double>::max();
    double right = std::numeric_limits<double>::lowest();
    double top = left;
    double bottom = right;
    for (MetalVertex const& corner : quadVertices(QRectF(0, 0, 1, 1), QRectF())) {
        QPointF const clip = matrix.map(QPointF(corner.position[0], corner.position[1]));
        double const x = viewport.x() + (clip.x() + 1) / 2 * viewport.width();
        double const y = viewport.y() + (1 - clip.y()) / 2 * viewport.height();
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    return left <= 0.25 && top <= 0.25 && right >= target.width() - 0.25 && bottom >= target.height() - 0.25;
}

} // namespace

void Painter::Impl::draw(PainterFunction* function, Texture* source, QRectF const& targetRect, QRectF const& sourceRect,
                         QRect* affected)
{
    std::shared_ptr<CommandQueue> const queue = context ? context->commandQueue() : nullptr;
    if (!queue)
        return;

    // An opaque picture drawn with its alpha kept hides what lies under it, which blending would read for nothing;
    // one that covers the whole target hides the clear as well.
    bool const opaque = source && source->isOpaque() && function->keepsOpacity();
    std::optional<std::array<float, 4>> clear;
    if (target->isNeedClearing()) {
        auto const* const frame = dynamic_cast<PainterFunctionFrame const*>(function);
        if (!opaque || !frame || !coversTarget(frame->matrix(), targetRect, target->size())) {
            QColor const colour = target->clearColor();
            clear = std::array<float, 4>{float(colour.redF()), float(colour.greenF()), float(colour.blueF()),
                                         float(colour.alphaF())};
        }
        target->setNeedClearing(false);
    }
    function->setTargetSize(QSize(qRound(targetRect.width()), qRound(targetRect.height())));
    std::shared_ptr<platform::metal::RenderPipeline> const pipeline =
        opaque ? function->replacingPipeline() : function->pipeline();
    QRectF const textureRect = source ? textureRectOf(sourceRect, source->size()) : QRectF(0, 0, 1, 1);
    QRectF bounds;
    {
        // Into the context's batch: the draw joins the render pass of the draws into the same target before it.
        platform::metal::CommandBatch::Recording recording = queue->batch().record();
        platform::metal::RenderEncoder& encoder = recording.renderInto(target->nativeTexture(), clear);
        encoder.setViewport(targetRect);
        encoder.setPipeline(pipeline);
        if (source)
            encoder.setFragmentTexture(0, source->nativeTexture());
        function->setUniformValues(encoder);
        function->encodeDrawing(encoder, QRectF(0, 0, 1, 1), textureRect, affected ? &bounds : nullptr);
    }
    if (affected)
        *affected = affectedPixels(bounds, targetRect);
}

Painter::Painter(RenderContext* context, Texture* target) : d(std::make_unique<Impl>(context, target)) {}

Painter::~Painter() = default;

void Painter::drawFrame(Texture* source, QRectF const& targetRect, LayerTransform const& transform, QRect* affected)
{
    QRectF const whole = source ? QRectF(0, 0, source->width(), source->height()) : QRectF();
    drawFrame(source, targetRect, whole, transform, affected);
}

void Painter::drawFrame(Texture* source, QRectF const& targetRect, QRectF const& sourceRect,
                        LayerTransform const& transform, QRect* affected)
{
    if (!source || !source->nativeTexture() || !canDrawInto(d->target, targetRect))
        return;
    // A pass cannot sample the image it draws into.
    if (source->nativeTexture() == d->target->nativeTexture())
        return;
    PainterFunction* const function = d->frameFunction(transform);
    function->reInitProgramIfRequired();
    if (!function->isValid())
        return;
    // Filters bring frame functions of this kind only; any other kind draws without a placement of its own.
    if (auto* const frame = dynamic_cast<PainterFunctionFrame*>(function))
        frame->setParameters({targetRect, sourceRect, transform});
    d->draw(function, source, targetRect, sourceRect, affected);
}

void Painter::drawNoise(QRectF const& targetRect, IPainterFilter* filter, QRect* affected)
{
    if (!canDrawInto(d->target, targetRect))
        return;
    PainterFunction* const function = d->noiseFunction(filter);
    function->reInitProgramIfRequired();
    if (!function->isValid())
        return;
    d->draw(function, nullptr, targetRect, QRectF(), affected);
}

void Painter::resetOutputTexture(Texture* target)
{
    d->target = target;
}

Texture* Painter::target() const
{
    return d->target;
}

} // namespace core::video::metal
