#pragma once

#include "libcore/video/objects/i_object_item.h"
#include "libcore/video/pip/type.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QByteArray;
class QColor;
class QPainter;
class QPointF;
class QRectF;

namespace core::video {
class ObjectList;
}

namespace core::video::layer {
class ILayer;
}

namespace core::video::blur {
class IBlur;
}

namespace core::video::mouse {
class IMouse;
}

namespace core::video::lower_third {
class ILowerThirdModel;
}

namespace core::video::box {

// The box has no motion detector; the type only names what motionDetector() would return.
class IMotionDetector;

// One scene as the user interface and the services see it. UI thread unless an operation says otherwise.
class IBox : public QObject
{
    Q_OBJECT

public:
    using LayerPtr = QSharedPointer<layer::ILayer>;

    using QObject::QObject;
    ~IBox() override = default;

    virtual bool isPreviewBox() const = 0;
    virtual bool isLiveBox() const = 0;
    virtual bool isGlobalBox() const = 0;
    virtual bool setPipMode(pip::Type mode) = 0;
    virtual pip::Type pipMode() const = 0;
    virtual int layerCount() const = 0;
    virtual LayerPtr createLayer() = 0;
    virtual LayerPtr createPlaylist() = 0;
    virtual LayerPtr importLayer(QByteArray const& bytes) = 0;
    virtual QByteArray exportLayer(LayerPtr const& layer) const = 0;
    virtual void removeLayer(LayerPtr const& layer) = 0;
    virtual bool canRemoveLayers() const = 0;
    virtual bool swapLayers(LayerPtr const& mine, IBox* other, LayerPtr const& theirs) = 0;
    virtual bool spliceLayer(IBox* source, LayerPtr const& layer, QRectF const& geometry) = 0;
    virtual void enableEditMode(bool enabled) = 0;
    virtual void enableLiveMode(bool enabled) = 0;
    virtual LayerPtr activeLayer() const = 0;
    virtual void setActiveLayer(LayerPtr const& layer) = 0;
    virtual QList<LayerPtr> layers() const = 0;
    virtual void setLayersOrder(QList<LayerPtr> const& order) = 0;
    virtual void setDefaultLayersGeometry() = 0;
    virtual std::shared_ptr<ObjectList> objectList() = 0;
    // A single layer in the free mode with nothing over it that must be drawn.
    virtual bool canPassLayer() const = 0;
    virtual std::vector<QSharedPointer<IObjectItem>> objects() = 0;
    virtual std::shared_ptr<IMotionDetector> motionDetector() = 0;
    virtual QSharedPointer<blur::IBlur> blurInterface() = 0;
    virtual QSharedPointer<mouse::IMouse> mouseInterface() = 0;
    virtual LayerPtr layerAtPoint(QPointF const& point) const = 0;
    virtual std::shared_ptr<lower_third::ILowerThirdModel> lowerThirdModel() = 0;
    // The last finished picture, scaled into the rectangle.
    virtual void drawPreview(QPainter* painter, QRectF const& rect) const = 0;
    // The size of the last finished picture; a null size before the first.
    virtual QSize previewSize() const = 0;
    virtual QSize outputSize() const = 0;
    // The editing decorations of the layers and objects.
    virtual void drawForUser(QPainter* painter, QRectF const& rect) const = 0;
    virtual void clear() = 0;
    virtual void mute() = 0;
    virtual void unmute() = 0;
    virtual bool isMuted() const = 0;
    // An empty name becomes "Preset".
    virtual void setName(QString const& name) = 0;
    virtual QString name() const = 0;
    virtual void setClearColor(QColor const& color) = 0;
    virtual int id() const = 0;
    virtual bool isHidden() const = 0;
    // A hidden box renders nothing. Not stored.
    virtual void setHidden(bool hidden) = 0;
    // A new object the caller owns, or null (an unknown kind, a title without a title model, a text that waits to
    // be placed by the mouse).
    virtual IObjectItem* createObjectItem(IObjectItem::Type type, bool immediate) = 0;
    virtual void resetTextCreation() = 0;

signals:
    void activeLayerChanged(QSharedPointer<core::video::layer::ILayer> layer);
    void pipModeChanged(core::video::pip::Type mode);
    void layersChanged();
    void objectsChanged();
    void liveModeChanged();
    void previewModeChanged();
    void muteModeChanged();
    void nameChanged(QString name);
};

} // namespace core::video::box
