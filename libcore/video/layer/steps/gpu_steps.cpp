/*
 * Draws one layer on a GPU context through an ordered list of steps that pass their results on in
 * LayerDrawState. The source picture first goes into a scratch frame when something needs it apart
 * from the target. A matted layer is then placed by the matte step, which ends the draw; otherwise
 * the key, background and picture steps prepare the composed frame and the picture transform that
 * the placement step uses. Transforms live in LayerDrawResources from draw to draw, and steps
 * asking for the same use get the same object.
 */
#include "libcore/video/layer/steps/gpu_steps.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/chromakey/pipette.h"
#include "libcore/video/helpers/deferred_canvas.h"
#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/interfaces/render/back_end_objects.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/layer/steps/layer_draw_resources.h"
#include "libcore/video/player/player.h"
#include "libcore/video/portrait_matting/effect.h"

#include <utility>

namespace core::video::layer {

namespace {

using Use = LayerDrawResources::GpuTransform;

// For frames that already hold the picture laid out by the layer's transform: everything but the
// GPU pointer stays at its default, so the layout is not applied twice.
LayerTransform plainTransformWith(render::IGpuLayerTransform* transform)
{
    LayerTransform plain;
    plain.gpuLayerTransform = transform;
    return plain;
}

// Works on a copy, so state.transform stays as the draw received it. A null gpu draws the picture
// without palette, key, opacity or corners.
LayerTransform transformWith(LayerTransform transform, render::IGpuLayerTransform* gpu)
{
    transform.gpuLayerTransform = gpu;
    return transform;
}

} // namespace

// The background must precede placement, which draws the keyed picture over it, and the picture
// step must set its transform before placement draws with it.
std::vector<std::unique_ptr<LayerStep>> gpuSteps()
{
    std::vector<std::unique_ptr<LayerStep>> steps;
    steps.push_back(std::make_unique<GpuSourceStep>());
    steps.push_back(std::make_unique<GpuMatteStep>());
    steps.push_back(std::make_unique<GpuKeyStep>());
    steps.push_back(std::make_unique<GpuBackgroundStep>());
    steps.push_back(std::make_unique<GpuPictureStep>());
    steps.push_back(std::make_unique<GpuPlacementStep>());
    return steps;
}

bool GpuSourceStep::active(LayerDrawState const& state) const
{
    // A deferred canvas alone makes the step active, because its queued work has to be flushed
    // even when no scratch frame is needed.
    return state.deferred || state.rounded || state.matting || state.keyed;
}

void GpuSourceStep::apply(LayerDrawState& state)
{
    if (state.deferred)
        state.deferred->flush();
    if (!state.rounded && !state.matting && !state.keyed)
        return;
    LayerDrawResources& r = *state.resources;
    QSizeF size = state.rect.size();
    // The plain keyed picture is wanted only for the pipette, which works on the preview's view.
    if (!state.matting && !state.autosetup && !state.rounded)
        size = QSizeF(state.previewSize.toSize());
    if (!(size.width() > 0 && size.height() > 0))
        return;
    state.scratch = r.scratchFrame(size, true);
    if (!state.scratch)
        return;
    QSize const whole = size.toSize();
    // No GPU transform here: the palette, key, opacity and corners are applied when the frame is
    // drawn on, and would otherwise count twice. The call also fills sourceSize and drawn.
    r.player.draw(state.scratch, QRectF(QPointF(0, 0), QSizeF(whole)), transformWith(state.transform, nullptr),
                  state.context, &state.sourceSize, &state.drawn);
    // Fractions of the frame, independent of its size: a picture covering 1440 pixels from x = 240
    // in a 1920 wide frame gives origin 0.125 and width 0.75.
    state.relativeOrigin = QPointF(state.drawn.left() / size.width(), state.drawn.top() / size.height());
    state.relativeSize = QSizeF(state.drawn.width() / size.width(), state.drawn.height() / size.height());
    r.chromakey.pipette()->updateColor(state.scratch);
    state.picture = state.scratch;
}

void GpuMatteStep::apply(LayerDrawState& state)
{
    LayerDrawResources& r = *state.resources;
    // The matte has a transform of its own, so these values do not disturb the picture transform.
    // Without one the picture is still drawn, only unadjusted.
    render::IGpuLayerTransform* const transform = r.gpuTransform(Use::MattingTransform, state.context);
    if (transform) {
        transform->processPalette(state.palette, true);
        transform->processOpacity(state.opacity, true);
        transform->processRoundedCorners(state.cornerRadius, QRectF(0, 0, 1, 1), true);
    }
    // A frame the effect makes nothing of (no filter for the context, no matte for the frame) is drawn as it is.
    if (std::shared_ptr<media::IVideoSample> matted = r.matting.apply(state.scratch, state.drawn, state.context))
        state.picture = std::move(matted);
    if (r.painter) {
        r.painter->setLayerTransform(plainTransformWith(transform));
        r.painter->resetTexture(textureOf(state.target));
        r.painter->drawSample(state.rect, state.picture);
    }
    // Ends the chain, so the key, background and placement steps do not run for a matted layer.
    state.placed = true;
}

void GpuKeyStep::apply(LayerDrawState& state)
{
    LayerDrawResources& r = *state.resources;
    // Opacity must act once on the finished composition. At 50, a background and a picture drawn
    // separately into the target would let 25% of the target through where both are opaque,
    // instead of 50%.
    if (state.translucent || state.rounded)
        state.composed = r.scratchFrame(state.rect.size(), true);
    if (state.autosetup && state.scratch)
        r.autosetupFromScratch(state.scratch);
}

void GpuBackgroundStep::apply(LayerDrawState& state)
{
    LayerDrawResources& r = *state.resources;
    std::shared_ptr<media::IVideoSample> const background = r.backgroundTexture(state.context);
    // Without a background the relative rectangle keeps the picture's own extent, so the corners
    // follow the picture and not the whole layer.
    if (!background)
        return;
    render::IGpuLayerTransform* transform = r.gpuTransform(Use::BackgroundTransform, state.context);
    if (transform)
        transform = transform->backgroundTransform();
    // Stretched over the whole frame, as the software key paints it.
    LayerTransform fill = plainTransformWith(transform);
    fill.scaleBehavior = ScaleBehavior::Stretch;
    // The composed frame has its own origin at (0, 0); the target needs the layer's rectangle.
    if (state.composed)
        r.player.drawImage(background, state.composed, QRectF(QPointF(0, 0), state.rect.size()), fill, state.context);
    else
        r.player.drawImage(background, state.target, state.rect, fill, state.context);
    // The background now fills the frame, so the corners belong to the whole of it, not to the
    // part the source picture covers.
    state.relativeOrigin = QPointF(0, 0);
    state.relativeSize = QSizeF(1, 1);
}

// Draws nothing: the values stay on the shared picture transform until placement uses it. This
// runs for unkeyed layers too, since that transform outlives the draw.
void GpuPictureStep::apply(LayerDrawState& state)
{
    render::IGpuLayerTransform* const picture = state.resources->gpuTransform(Use::PictureTransform, state.context);
    if (!picture)
        return;
    picture->processPalette(state.palette, true);
    picture->processChromakey(state.resources->chromakey, true);
}

void GpuPlacementStep::apply(LayerDrawState& state)
{
    LayerDrawResources& r = *state.resources;
    render::IGpuLayerTransform* const picture = r.gpuTransform(Use::PictureTransform, state.context);
    media::ITexture* const targetTexture = textureOf(state.target);
    QRectF const relative(state.relativeOrigin, state.relativeSize);
    // Set before the routes below part, so that the early return is covered as well.
    state.placed = true;
    if (state.composed) {
        if (picture) {
            // Full opacity and no rounding while composing; the composition transform applies the
            // layer's values to background and picture together.
            picture->processOpacity(100, false);
            picture->processRoundedCorners(0, QRectF(0, 0, 1, 1), false);
        }
        r.player.draw(state.composed, QRectF(QPointF(0, 0), state.rect.size()), transformWith(state.transform, picture),
                      state.context, &state.sourceSize, nullptr);
        // A separate transform, because the composed frame is already keyed and palette-adjusted
        // and must not go through the picture transform again.
        render::IGpuLayerTransform* const composition = r.gpuTransform(Use::CompositionTransform, state.context);
        if (composition) {
            composition->processOpacity(state.opacity, false);
            composition->processRoundedCorners(state.cornerRadius, relative, false);
        }
        if (r.painter) {
            r.painter->setLayerTransform(plainTransformWith(composition));
            r.painter->resetTexture(targetTexture);
            r.painter->drawSample(state.rect, state.composed);
        }
        return;
    }
    if (picture) {
        picture->processOpacity(state.opacity, false);
        picture->processRoundedCorners(state.cornerRadius, relative, false);
    }
    // Rounded corners are laid out relative to the layer's frame, so the frame itself is drawn.
    // Otherwise the source goes straight to the target in one pass, even if a scratch frame was
    // made for the pipette.
    if (state.rounded) {
        if (r.painter && state.scratch) {
            r.painter->resetTexture(targetTexture);
            r.painter->setLayerTransform(plainTransformWith(picture));
            r.painter->drawSample(state.rect, state.scratch);
        }
    } else {
        r.player.draw(state.target, state.rect, transformWith(state.transform, picture), state.context,
                      &state.sourceSize, nullptr);
    }
}

} // namespace core::video::layer
