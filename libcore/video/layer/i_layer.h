#pragma once

#include "libcore/audio/i_source_object.h"

#include <QObject>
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

namespace core::video {
struct LayerTransform;
struct Palette;
} // namespace core::video

namespace core::video::chromakey {
class Chromakey;
}

namespace core::video::portrait_matting {
class Effect;
}

namespace core::video::virtual_background {
class VirtualBackground;
}

namespace core::video::player {
class Player;
}

namespace core::video::layer {

// One picture slot of a box as the user interface sees it: the player of its playlist, what is done to the picture
// (keying, matting, virtual background, palette, transform, rounded corners, opacity) and its place in the box.
// Reached through QSharedPointer<ILayer>.
class ILayer : public QObject, public core::audio::ISourceObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual Palette palette() const = 0;
    virtual void setPalette(Palette const& palette) = 0;
    virtual LayerTransform layerTransform() const = 0;
    virtual void setLayerTransform(LayerTransform const& transform) = 0;
    virtual chromakey::Chromakey* chromakey() = 0;
    virtual portrait_matting::Effect* portraitMattingEffect() = 0;
    virtual virtual_background::VirtualBackground* virtualBackground() = 0;
    // A fraction of half the shorter side of the drawn rectangle; 0 gives square corners.
    virtual void setCornerRadius(float radius) = 0;
    virtual float cornerRadius() const = 0;
    virtual void resetCornerRadius() = 0;
    // Percent, 0 to 100; other values are ignored.
    virtual void setOpacity(int opacity) = 0;
    virtual int opacity() const = 0;
    virtual void resetOpacity() = 0;
    virtual void setAsPlaylist(bool playlist) = 0;
    virtual bool isPlaylist() const = 0;
    virtual player::Player* player() = 0;
    virtual bool hasAudio() const = 0;
    virtual QRectF geometry() const = 0;
    virtual void setGeometryIfAllowed(QRectF const& geometry) = 0;
    // Source pixel size, the crop before and after the change (normalised within the source picture).
    virtual void updateGeometryForNewCropRect(QSizeF const& sourceSize, QRectF const& oldCrop,
                                              QRectF const& newCrop) = 0;
    virtual void setHidden(bool hidden) = 0;
    virtual bool isHidden() const = 0;
    virtual void setLock(bool locked) = 0;
    virtual bool isLocked() const = 0;
    virtual bool isNativeSize() const = 0;
    // Places the layer so that the current source shows at its pixel size; false when there is no source or its
    // size is unknown.
    virtual bool fitToNativeSize() = 0;
    virtual bool showNativeSizeWarning() const = 0;
    // Draws the layer's current picture into the target frame at rect (pixels of the target), with everything the
    // layer does to it. Video thread; the result tells whether anything was drawn and may be ignored. A deferred
    // target (helpers::DeferredCanvas) takes the plain draws of the software back-end; before any other, what it
    // put off is made.
    virtual bool draw(misc::ThreadContext* threadContext, std::shared_ptr<media::IVideoSample> const& target,
                      QRectF const& rect, render::IContext* context, helpers::DeferredCanvas* deferred = nullptr) = 0;

signals:
    void transformChanged();
    void paletteChanged();
    void geometryChanged();
    void cornerRadiusChanged();
    void opacityChanged();
    void lockChanged();
    void hiddenChanged();
    void nativeSizeChanged(bool isFitting);
    void showNativeSizeWarningChanged(bool show);
    void playlistTypeChanged();
};

} // namespace core::video::layer
