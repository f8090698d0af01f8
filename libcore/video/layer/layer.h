#pragma once

#include "libcore/audio/i_stream.h"
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/layout/i_layout_item.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <chrono>
#include <memory>

class QPainter;

namespace core::misc {
enum class CursorShape : int;
}

namespace core::video {
class ICore;
}

namespace core::video::layer {

// The frame rate the chroma-key set-up read-back assumes when the video settings give none.
constexpr unsigned int defaultAutosetupFrameRate = 30;

// How long a draw waits for the chroma-key set-up read-back: one frame period at that rate (0: the default rate).
std::chrono::nanoseconds autosetupReadBackWait(unsigned int fps);

// The layer of a box: its state, the rules of its geometry, the preview mouse (pan, wheel zoom, the chroma-key
// pipette), whether its picture shows at the source's pixel size, its sound and its store object.
//
// Threads: setters, mouse, drawForUser, loading and saving on the UI thread; drawing (and through it
// trackNativeSize and fitToNativeSize) on the video thread; readAudio on the mixer's thread. One recursive mutex
// per layer guards the palette, the transform, the geometry, corner radius, opacity, lock, hidden and the
// native-size state; signals are emitted after it is released.
//
// The settings store is never read or written under the mutex: values change under it and are stored once it is
// released, on the calling thread. A native-size fit the video thread makes while drawing is stored, and announced,
// by the layer's own thread (a queued call), so that a slow disk never holds up a frame.
//
// Lock order: a layer's mutex may be taken while holding no other layer's, except in swapGeometry, which takes
// both layers' mutexes, the layer at the lower address first, so that two swaps of the same pair from two threads
// cannot deadlock.
class Layer : public ILayer,
              public core::video::layout::ILayoutItem,
              public core::audio::IStream,
              public core::AppSettingsObject
{
    Q_OBJECT

public:
    Layer(ICore* core, bool isPlaylist);
    ~Layer() override;

    Palette palette() const override;
    void setPalette(Palette const& palette) override;
    LayerTransform layerTransform() const override;
    void setLayerTransform(LayerTransform const& transform) override;
    chromakey::Chromakey* chromakey() override;
    portrait_matting::Effect* portraitMattingEffect() override;
    virtual_background::VirtualBackground* virtualBackground() override;
    void setCornerRadius(float radius) override;
    float cornerRadius() const override;
    void resetCornerRadius() override;
    void setOpacity(int opacity) override;
    int opacity() const override;
    void resetOpacity() override;
    void setAsPlaylist(bool playlist) override;
    bool isPlaylist() const override;
    player::Player* player() override;
    bool hasAudio() const override;
    QRectF geometry() const override;
    void setGeometryIfAllowed(QRectF const& geometry) override;
    void updateGeometryForNewCropRect(QSizeF const& sourceSize, QRectF const& oldCrop, QRectF const& newCrop) override;
    void setHidden(bool hidden) override;
    bool isHidden() const override;
    void setLock(bool locked) override;
    bool isLocked() const override;
    bool isNativeSize() const override;
    bool fitToNativeSize() override;
    bool showNativeSizeWarning() const override;
    bool draw(misc::ThreadContext* threadContext, std::shared_ptr<media::IVideoSample> const& target,
              QRectF const& rect, render::IContext* context, helpers::DeferredCanvas* deferred = nullptr) override;

    // A locked layer keeps its geometry; no range check, a layer may reach beyond the frame.
    void setGeometry(QRectF const& geometry) override;
    // Locked or not, the layout's placement applies; the lock stays as it is.
    void placeByLayout(QRectF const& geometry) override;
    // While held, the layout's placements change the geometry in memory only: a set holds its layers while its
    // own lock is taken (the video thread waits for that lock to draw the set), and writes them once it is
    // released. writeHeldPlacement stores the geometry a placement left, if one came since the last write;
    // releasePlacementWrites ends one hold and, with the last one, stores what is still unwritten. Holds nest.
    void holdPlacementWrites();
    void writeHeldPlacement();
    void releasePlacementWrites();
    // The proposed rectangle made to keep the source picture's aspect ratio while the portion is dragged; the
    // rectangle unchanged before the first draw.
    QRectF correctGeometryWithAspectRatio(QRectF const& geometry, mouse::Portion portion) override;

    // The player's sound, then the virtual background's, into the same buffer.
    void readAudio(float* buffer, unsigned int frames) override;
    int sourceType() const override;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    // Called by the drawing after every draw with the source picture's pixel size ((-1, -1) when the player
    // reported none) and the pixel size of the rectangle drawn into. Fits a newly arrived source to its pixel
    // size when the video settings ask for it, and announces whether the picture is shown at native size.
    // Video thread.
    void trackNativeSize(QSizeF const& sourceSize, QSizeF const& drawnSize);

    // Preview of the program's own views (pixels of the preview widget).
    void drawForUser(QPainter* painter, QRectF const& rect) const;

    // Mouse in layer-relative coordinates: (0, 0) the layer's top-left, (1, 1) its bottom-right. A drag with
    // Control held pans a zoomed picture; Control with the wheel zooms about the mouse point.
    void mouseEnterEvent();
    void mouseLeaveEvent();
    void mouseMoveEvent(QPointF const& point, bool control);
    bool mouseLeftButtonPressEvent(QPointF const& point);
    void mouseLeftButtonReleaseEvent(QPointF const& point);
    bool mouseWheel(int delta, Qt::KeyboardModifiers modifiers);
    misc::CursorShape cursorShape() const;

    void onTimerTick(unsigned int milliseconds);
    void setFocus(bool focus);
    // Empties the playlist and resets the transform.
    void clear();
    // Exchanges the two geometries and stores both in one transaction; emits nothing, the caller announces it.
    void swapGeometry(Layer& other);
    void setActive(bool active);

private:
    // Recomputes showNativeSizeWarning() and announces it when it changed.
    void refreshNativeSizeWarning();
    // Stores what a native-size fit left and announces it; the layer's own thread.
    void storeNativeSizeFit(bool wasLocked);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::layer
