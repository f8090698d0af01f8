#pragma once

#include "libcore/video/objects/i_object_item.h"

#include <QObject>
#include <QSharedPointer>

#include <memory>

namespace core::audio {
class ISourceObject;
}

namespace core::video::layer {
class ILayer;
}

namespace core::video::box {
class IBox;
}

namespace core::video {

class ICore;

// What the user is working on, shared by the preset panel, the live view, the tool panels and the menu: one layer,
// one overlay object or one audio source, and whether an object is being edited. It also creates, moves and
// deletes overlay objects in the box they belong to. Boxes are found through the core's box collection. UI thread
// only; the selections hold shared pointers, so a selected layer or object outlives its box's hold on it until
// the selection changes.
class ObjectController : public QObject
{
    Q_OBJECT

public:
    enum Mode : int
    {
        NoObjectEditing = 0,
        ObjectEditing = 1,
    };

    explicit ObjectController(ICore* core);
    ~ObjectController() override;

    // New overlay objects go to the box being edited; a kind a box holds once selects the one it has instead.
    void createObject(IObjectItem::Type type);
    void moveObject(QSharedPointer<IObjectItem> object, int index);
    void deleteObject(QSharedPointer<IObjectItem> object);

    // Signals only when a box holds the layer, which then makes it its active layer.
    void selectLayer(QSharedPointer<layer::ILayer> const& layer);
    // With nothing selected, the live box's active layer becomes the selection, without a signal.
    QSharedPointer<layer::ILayer> selectedLayer() const;
    // Always true. The new object is not told it is selected; the old one is told it no longer is.
    bool selectObject(QSharedPointer<IObjectItem> const& object);
    QSharedPointer<IObjectItem> selectedObject() const;
    // Signals every time, also for the source already selected.
    void selectAudioSource(QSharedPointer<audio::ISourceObject> const& source);
    QSharedPointer<audio::ISourceObject> selectedAudioSource() const;

    void setMode(Mode mode);
    Mode mode() const;
    void startEdit();
    void stopEdit();

    // The box of the selected object, else that of the selected layer.
    box::IBox* selectedBox() const;
    void resetTextCreation();

signals:
    void selectionChanged();
    void modeChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video
