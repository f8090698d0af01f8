#pragma once

#include "libcore/audio/i_stream.h"
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/box/i_box.h"

#include <QColor>

#include <memory>

namespace core::misc {
class ThreadContext;
}

namespace core::media {
class ImageSample;
}

namespace core::video {
class ICore;
}

namespace core::video::render {
class IContext;
}

namespace core::video::paint {
class PaintToolSettings;
}

namespace core::video::mouse {
class IMouseManager;
}

namespace core::video::box {

// One scene: its layers in a Pip, the overlay objects over them, blurred areas, a mouse dispatcher, the title
// model of an ordinary box and the renderer that makes its frame. Kept in the settings store under its own object:
// "muted", "name_of_preset", and the children "pip", "objects" and "rect_area_blur".
//
// Threads: every operation on the UI thread except render (video thread), isEmpty (video and UI thread), readAudio
// and skipAudio (audio thread). The box takes no lock of its own: the Pip, the object list and the renderer guard
// their state, and the collection keeps the box alive while other threads use it.
class Box : public IBox, public audio::IStream, public AppSettingsObject
{
    Q_OBJECT

public:
    // The paint tools and the mouse manager are the collection's and are not owned.
    Box(ICore* core, bool editMode, bool global, paint::PaintToolSettings* paintTools,
        mouse::IMouseManager* mouseManager);
    ~Box() override;

    bool isPreviewBox() const override;
    bool isLiveBox() const override;
    bool isGlobalBox() const override;
    bool setPipMode(pip::Type mode) override;
    pip::Type pipMode() const override;
    int layerCount() const override;
    LayerPtr createLayer() override;
    // count new layers on top, with the layer list stored and announced once for all of them; the number made.
    int createLayers(int count);
    LayerPtr createPlaylist() override;
    LayerPtr importLayer(QByteArray const& bytes) override;
    QByteArray exportLayer(LayerPtr const& layer) const override;
    void removeLayer(LayerPtr const& layer) override;
    bool canRemoveLayers() const override;
    bool swapLayers(LayerPtr const& mine, IBox* other, LayerPtr const& theirs) override;
    bool spliceLayer(IBox* source, LayerPtr const& layer, QRectF const& geometry) override;
    void enableEditMode(bool enabled) override;
    void enableLiveMode(bool enabled) override;
    LayerPtr activeLayer() const override;
    void setActiveLayer(LayerPtr const& layer) override;
    QList<LayerPtr> layers() const override;
    void setLayersOrder(QList<LayerPtr> const& order) override;
    void setDefaultLayersGeometry() override;
    std::shared_ptr<ObjectList> objectList() override;
    bool canPassLayer() const override;
    std::vector<QSharedPointer<IObjectItem>> objects() override;
    std::shared_ptr<IMotionDetector> motionDetector() override;
    QSharedPointer<blur::IBlur> blurInterface() override;
    QSharedPointer<mouse::IMouse> mouseInterface() override;
    LayerPtr layerAtPoint(QPointF const& point) const override;
    std::shared_ptr<lower_third::ILowerThirdModel> lowerThirdModel() override;
    void drawPreview(QPainter* painter, QRectF const& rect) const override;
    QSize previewSize() const override;
    QSize outputSize() const override;
    void drawForUser(QPainter* painter, QRectF const& rect) const override;
    void clear() override;
    void mute() override;
    void unmute() override;
    bool isMuted() const override;
    void setName(QString const& name) override;
    QString name() const override;
    void setClearColor(QColor const& color) override;
    int id() const override;
    bool isHidden() const override;
    void setHidden(bool hidden) override;
    IObjectItem* createObjectItem(IObjectItem::Type type, bool immediate) override;
    void resetTextCreation() override;

    // Audio thread: silence while muted, the sources still advancing.
    void readAudio(float* buffer, unsigned int frames) override;
    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    // Video thread: the box's frame at canvasSize, overlay objects placed for referenceSize; null when hidden.
    // On the software back-end a given output frame is drawn into in place of the box's own canvas (see
    // renderer::BoxRenderer::render).
    std::shared_ptr<media::ImageSample> render(misc::ThreadContext* threadContext, QSize const& canvasSize,
                                               QSize const& referenceSize, render::IContext* context, bool singleBuffer,
                                               std::shared_ptr<media::ImageSample> const& output = nullptr);
    void skipAudio(unsigned int frames);
    void onTimerTick(unsigned int milliseconds);
    void setActive(bool active);
    // Whether the box's sources run: the collection keeps only the boxes it shows at full size active.
    bool isActive() const;
    void setCanBeEmpty(bool canBeEmpty);
    // Video and UI thread. Nothing to show: no visible layer or object, and no active layer with something in its
    // playlist.
    bool isEmpty() const;
    // Video and UI thread. Nothing but placeholders: no visible object, and no visible layer with something in
    // its playlist (such a layer draws the placeholder noise). The box's picture then changes only with the noise.
    bool showsPlaceholdersOnly() const;
    // Video and UI thread: the colour under the layers.
    QRgb clearColor() const;
    void loadObjectCollection();
    bool saveObjectCollection();

private:
    struct Impl;
    Impl* d;
};

} // namespace core::video::box
