#pragma once

#include "libcore/video/layer_transform.h"
#include "libcore/video/palette.h"

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::misc {
class ThreadContext;
}

namespace core::video::helpers {
class DeferredCanvas;
}

namespace core::video::render {
class IContext;
}

namespace core::video::layer {

struct LayerDrawResources;

// One draw of a layer: what the layer's state was when the draw began, what the steps found and made on the way,
// and whether the picture has reached the target. The steps of one draw share it on the video thread.
struct LayerDrawState
{
    // The draw's call.
    misc::ThreadContext* threadContext = nullptr;
    std::shared_ptr<media::IVideoSample> target;
    QRectF rect;
    render::IContext* context = nullptr;
    helpers::DeferredCanvas* deferred = nullptr;
    LayerDrawResources* resources = nullptr;

    // The layer's state, read once under its mutex.
    Palette palette;
    LayerTransform transform;
    QSizeF previewSize;
    float cornerRadius = 0.0f;
    int opacity = 100;

    // Which steps have work, fixed when the draw begins.
    bool matting = false;
    bool keyed = false;
    bool rounded = false;
    bool translucent = false;
    bool paletteActive = false;
    bool autosetup = false;

    // What the source step found: the source picture's pixel size ((-1, -1) when the player reported none), the
    // pixel rectangle the picture covers in the layer's frame, and that rectangle relative to the frame.
    QSizeF sourceSize{-1, -1};
    QRect drawn;
    QPointF relativeOrigin{0, 0};
    QSizeF relativeSize{1, 1};

    // The layer's frame: the source picture drawn at the layer's size, cleared to transparent around it; empty
    // when no step needs the picture apart from the target.
    std::shared_ptr<media::IVideoSample> scratch;
    // The layer's picture as the steps hand it on: the frame, or what a step made of it (the matted picture).
    std::shared_ptr<media::IVideoSample> picture;
    // GPU: a frame of the layer's size that the key background and the keyed picture are composed in before the
    // layer's opacity and corners apply to both at once; empty when they go straight into the target.
    std::shared_ptr<media::IVideoSample> composed;

    // The picture has reached the target; the steps after it have nothing left to do.
    bool placed = false;
    // False when a step could not draw at all; the draw then reports failure.
    bool ok = true;

    // Whether no step changes the picture (no matte, key, palette, opacity below 100 or rounded corners), so that
    // the software layer draws the source straight into the (deferred) target.
    bool drawsStraight() const { return !rounded && !matting && !paletteActive && !keyed && !translucent; }
};

// One step of a layer's drawing. A step that is not active for the draw is skipped without any work: no copy, no
// pass. Steps run on the video thread, never under the layer's mutex.
class LayerStep
{
public:
    virtual ~LayerStep() = default;
    virtual bool active(LayerDrawState const& state) const = 0;
    virtual void apply(LayerDrawState& state) = 0;
};

} // namespace core::video::layer
