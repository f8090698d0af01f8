#pragma once

#include "libcore/audio/i_stream.h"
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/mouse/handler.h"
#include "libcore/video/pip/type.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>

#include <memory>

class QByteArray;
class QPainter;
class QPointF;
class QRectF;
class QString;

namespace core::misc {
class ThreadContext;
}

namespace core::media {
class IVideoSample;
}

namespace core::video {
class ICore;
}

namespace core::video::helpers {
class DeferredCanvas;
}

namespace core::video::render {
class IContext;
}

namespace core::video::pip {

// The mode's name as the store, preset files and the remote-control API carry it; "None" for a value outside the
// five modes.
QString pipTypeToQString(Type type);
// The mode of that exact name (case-sensitive); 0 ("free_pip") for any other text.
Type stringToPip(QString const& name);

// The layers of one box and where they lie in its frame: an ordered list (first = bottom, the drawing order), one
// of the five modes and the layout of that mode, all kept in the settings store below the Pip's own object.
//
// Threads: every change on the UI thread; draw and the has... queries on the video thread; readAudio and skipAudio
// on the audio thread. One recursive read-write lock guards the state. The signals of a change are collected under
// the lock and emitted after it is released, in the order queued; only layerAdded while creating or loading a
// layer comes while the write lock is held. The settings store is never written under the write lock, which the
// video thread waits for to draw: a change's writes (the mode, the layout, new layers, the layers' places and the
// list) are made on the calling thread once it is released, before the change's signals. swapLayers and spliceLayer
// take this Pip's lock, then the other's.
//
// It is also its box's mouse handler for the layers (UI thread): each event goes to the layout (splitters, moving
// and resizing) or to the layer under the pointer, and drawForUser paints the editing overlay over the preview.
class Pip : public QObject,
            public core::video::mouse::Handler,
            public core::AppSettingsObject,
            public core::audio::IStream
{
    Q_OBJECT

public:
    using LayerPtr = QSharedPointer<layer::ILayer>;

    // An ordinary box passes 0 as the default mode and gets one locked layer; the global box passes 4 and gets
    // none. editMode decides whether the active layer gets focus.
    Pip(ICore* core, bool editMode, Type defaultMode);
    ~Pip() override;

    // A new layer on top; null in a split mode.
    LayerPtr createLayer();
    // count new layers on top, as that many createLayer calls make them, but with the layer list stored, laid
    // out and announced by layersChanged once rather than once per layer. The number made: 0 in a split mode.
    int createLayers(int count);
    LayerPtr createPlaylist();
    // A new layer on top holding the values of bytes made by exportLayer; null in a split mode.
    LayerPtr importLayer(QByteArray const& bytes);
    // Empty for a null pointer or a layer of another kind.
    QByteArray exportLayer(LayerPtr const& layer) const;
    // Ignored for a layer not in the list, outside the default mode and while the list is at its required count.
    void removeLayer(LayerPtr const& layer);
    bool canRemoveLayers() const;

    // True when the mode is now the requested one; false for a mode this Pip does not take (the global box takes
    // "global" only, every other box anything but "global").
    bool setPipMode(Type mode);
    Type pipMode() const;
    int count() const;
    bool hasVisibleLayers() const;
    // Whether a layer that is not hidden has something in its playlist. Video thread too: the list is read under
    // the lock and no layer is taken along, so that a layer the UI thread removes meanwhile is never released last
    // on the video thread (its player's timers belong to the UI thread).
    bool hasVisibleLayerWithItems() const;
    // Whether the active layer has something in its playlist; video thread too, as above.
    bool activeLayerHasItems() const;
    // A copy of the list, bottom first. UI thread: the copies keep the layers alive, and whichever thread lets go
    // of the last one destroys it.
    QList<LayerPtr> layers() const;

    // A null pointer clears the active layer; a layer not in the list is ignored.
    void setActiveLayer(LayerPtr const& layer);
    LayerPtr activeLayer() const;
    // The topmost layer whose geometry contains the point (box-relative coordinates), or null.
    LayerPtr layerAtPoint(QPointF const& point) const;
    // The named layers first, in the given order; the rest after them in their previous order. Entries that are
    // not layers of this Pip are skipped.
    void setLayersOrder(QList<LayerPtr> const& order);
    // Exchanges a layer of this Pip with one of another Pip: each takes the other's place and geometry.
    bool swapLayers(LayerPtr const& mine, Pip* other, LayerPtr const& theirs);
    // Moves a layer of another Pip on top of this one with a new geometry; both must be in this Pip's default
    // mode. A source left empty gets a fresh layer in the moved one's place.
    bool spliceLayer(Pip* source, LayerPtr const& layer, QRectF const& geometry);
    void setDefaultLayersGeometry();
    // Back to the default mode with its default count of layers, each layer emptied.
    void clear();
    void enableEditMode(bool enabled);

    // Video thread: the visible layers, bottom first, into the target frame; a deferred target goes to each
    // layer's draw (see layer::ILayer::draw).
    void draw(misc::ThreadContext* threadContext, std::shared_ptr<media::IVideoSample> const& target,
              render::IContext* renderContext, helpers::DeferredCanvas* deferred = nullptr);
    // Audio thread: the sum of the layers' sound, two interleaved channels.
    void readAudio(float* buffer, unsigned int frames) override;
    // Audio thread: advances the layers' sound without mixing it.
    void skipAudio(unsigned int frames);
    void onTimerTick(unsigned int milliseconds);
    void setActive(bool active);

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    // The layout's answer; a move it declines changes nothing here, not even the hovered layer.
    bool mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier> modifiers) override;
    // A layer under the point becomes the active and pressed layer whatever its own answer; the layout gets the
    // press unless the layer took it.
    bool mouseLeftButtonPressEvent(QPointF const& point) override;
    void mouseLeftButtonReleaseEvent(QPointF const& point) override;
    // Goes to the pressed layer, else the hovered one; false with neither.
    bool mouseWheel(int delta, QFlags<Qt::KeyboardModifier> modifiers) override;
    void mouseLeaveEvent() override;
    misc::CursorShape cursorShape() const override;
    // The editing overlay over the preview: the layout's decorations, the frame of the hovered layer, the frame
    // and corner handles of the active layer when the object controller has it selected, and what each visible
    // layer shows for itself. rect is the box frame in the painter's coordinates.
    void drawForUser(QPainter* painter, QRectF const& rect) const;

public slots:
    // Called when the output resolution changes: the layout places its items for the new frame size. Connected
    // by the Pip itself when the core object announces resolutionTypeChanged().
    void updateLayoutResolution();

signals:
    void activeLayerChanged(QSharedPointer<core::video::layer::ILayer> layer);
    void pipModeChanged(core::video::pip::Type mode);
    void layerAdded(core::video::layer::ILayer* layer);
    void layersChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::pip
