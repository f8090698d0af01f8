/*
 * Draws one layer in main memory, with steps that share LayerDrawState. An unchanged picture goes
 * straight from the player to the target and the draw ends there. Otherwise the source is drawn
 * into a scratch frame, the matte may replace it, and the key and the palette work on the pixels
 * of the current picture before the placement step paints it into the target with QPainter.
 */
#include "libcore/video/layer/steps/software_steps.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/chromakey/pipette.h"
#include "libcore/video/helpers/deferred_canvas.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/layer/steps/layer_draw_resources.h"
#include "libcore/video/player/player.h"
#include "libcore/video/portrait_matting/effect.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace core::video::layer {

namespace {

// The picture's pixels, through the factory of the draw's context.
QImage* imageOf(LayerDrawState const& state, std::shared_ptr<media::IVideoSample> const& sample)
{
    std::shared_ptr<render::IFactory> const factory = state.context->factory();
    // Null for an empty sample or a context without a factory; the key and palette steps then do
    // nothing, while placement reports failure.
    return factory && sample ? factory->imageOf(sample.get()) : nullptr;
}

} // namespace

std::vector<std::unique_ptr<LayerStep>> softwareSteps()
{
    std::vector<std::unique_ptr<LayerStep>> steps;
    steps.push_back(std::make_unique<SoftwareSourceStep>());
    steps.push_back(std::make_unique<SoftwareMatteStep>());
    steps.push_back(std::make_unique<SoftwareKeyStep>());
    steps.push_back(std::make_unique<SoftwarePaletteStep>());
    steps.push_back(std::make_unique<SoftwarePlacementStep>());
    return steps;
}

void SoftwareSourceStep::apply(LayerDrawState& state)
{
    LayerDrawResources& r = *state.resources;
    chromakey::Pipette* const pipette = r.chromakey.pipette();
    if (state.drawsStraight()) {
        // Only the plain draw goes to the deferred target; the pipette reads the finished pixels.
        r.player.draw(state.target, state.rect, state.transform, state.context, &state.sourceSize, nullptr,
                      state.deferred);
        // The pipette needs finished pixels, so the queue is flushed before it reads; with the
        // pipette disabled the drawing may stay queued.
        if (state.deferred && pipette->isEnabled())
            state.deferred->flush();
        pipette->updateColor(state.target);
        state.placed = true;
        return;
    }
    // Placement writes into the target's image directly, so drawing queued earlier has to land
    // first or it would cover this layer.
    if (state.deferred)
        state.deferred->flush();
    QSizeF const size = state.rect.size();
    // For an empty rectangle or when no frame can be had, the picture stays empty, and placement
    // fails unless the matte step supplies one.
    if (size.width() > 0 && size.height() > 0) {
        state.scratch = r.scratchFrame(size, false);
        if (state.scratch) {
            QSize const whole = size.toSize();
            LayerTransform transform = state.transform;
            transform.gpuLayerTransform = nullptr;
            r.player.draw(state.scratch, QRectF(QPointF(0, 0), QSizeF(whole)), transform, state.context,
                          &state.sourceSize, &state.drawn);
            state.relativeOrigin = QPointF(state.drawn.left() / size.width(), state.drawn.top() / size.height());
            state.relativeSize = QSizeF(state.drawn.width() / size.width(), state.drawn.height() / size.height());
            pipette->updateColor(state.scratch);
        }
    }
    // Both pointers share one sample, so without a matte the key and the palette change the
    // scratch frame itself.
    state.picture = state.scratch;
}

void SoftwareMatteStep::apply(LayerDrawState& state)
{
    std::shared_ptr<media::IVideoSample> matted =
        state.resources->matting.apply(state.scratch, state.drawn, state.context);
    // With no matte for this frame, the unmatted scratch picture stays in use.
    if (matted)
        state.picture = std::move(matted);
}

void SoftwareKeyStep::apply(LayerDrawState& state)
{
    if (QImage* const image = imageOf(state, state.picture))
        state.resources->chromakey.apply(state.threadContext, image);
}

void SoftwarePaletteStep::apply(LayerDrawState& state)
{
    if (QImage* const image = imageOf(state, state.picture))
        applyPalette(image, QRect(0, 0, int(state.rect.width()), int(state.rect.height())), state.palette);
}

void SoftwarePlacementStep::apply(LayerDrawState& state)
{
    QImage* const image = imageOf(state, state.picture);
    QImage* const frame = imageOf(state, state.target);
    if (!image || !frame) {
        state.ok = false;
        return;
    }
    QRectF const& rect = state.rect;
    QPainter painter(frame);
    if (state.rounded) {
        QRect const& drawn = state.drawn;
        // The drawn rectangle counts from the frame's corner, so it is shifted by the layer's
        // position: a layer at (100, 50) with drawn at (20, 0) is clipped from (120, 50).
        QRectF const clip =
            state.keyed ? rect : QRectF(rect.x() + drawn.left(), rect.y() + drawn.top(), drawn.width(), drawn.height());
        painter.setRenderHint(QPainter::Antialiasing, true);
        // The corner radius is a fraction of half the shorter side: 0.5 on a 600x360 clip gives
        // 0.5 * 360 * 0.5 = 90 pixels, and 1 gives fully round ends.
        qreal const radius = state.cornerRadius * std::min(clip.width(), clip.height()) * 0.5;
        QPainterPath path;
        path.addRoundedRect(clip, radius, radius, Qt::AbsoluteSize);
        painter.setClipPath(path, Qt::ReplaceClip);
    }
    painter.setOpacity(state.opacity / 100.0);
    // The whole image is scaled to the rectangle, so a picture whose pixel size differs from the
    // layer's still fills it.
    painter.drawImage(rect, *image, QRectF(0, 0, image->width(), image->height()));
    painter.end();
    state.placed = true;
}

} // namespace core::video::layer
