/*
 * Keeps the current selection and the editing mode, and passes work on overlay objects to the box
 * concerned. Selecting an object clears the audio source and the other way round, but both leave
 * the selected layer alone, so selectedBox() can fall back on it. Boxes are never remembered: each
 * request looks them up again in the core's collection, and finding none simply ends it. New state
 * is stored before its signal goes out, so a slot that reads the controller back sees the new
 * values.
 */
#include "libcore/video/object_controller.h"

#include "libcore/audio/i_source_object.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/objects/object_list.h"

#include <algorithm>

namespace core::video {

namespace {

// A box holds at most one of these; texts too when the build allows one text per preset.
bool isSingleInstance(IObjectItem::Type type)
{
    switch (type) {
    case IObjectItem::Type::Text:
        return feature::manager()->maxTextPerPresetCount() == 1;
    case IObjectItem::Type::Time:
    case IObjectItem::Type::EffectStack:
    case IObjectItem::Type::Draw:
    case IObjectItem::Type::Title:
        return true;
    }
    return false;
}

bool isOverlayType(IObjectItem::Type type)
{
    // A range test, so the overlay kinds must keep adjacent numbers, now Text = 1 to Title = 5. A
    // kind added as 6 would go to the live box.
    int const value = int(type);
    return value >= int(IObjectItem::Type::Text) && value <= int(IObjectItem::Type::Title);
}

bool holdsObject(box::IBox* box, QSharedPointer<IObjectItem> const& object)
{
    // One local list supplies both ends of the search, as iterators from two separate lists could
    // not be compared. Objects match by pointer, not by content.
    auto const objects = box->objects();
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

bool holdsLayer(box::IBox* box, QSharedPointer<layer::ILayer> const& layer)
{
    return box->layers().contains(layer);
}

} // namespace

struct ObjectController::Impl
{
    ObjectController* owner = nullptr;
    ICore* core = nullptr;
    QSharedPointer<layer::ILayer> selectedLayer;
    QSharedPointer<IObjectItem> selectedObject;
    QSharedPointer<audio::ISourceObject> selectedAudioSource;
    Mode mode = NoObjectEditing;

    box::ICollection* collection() const { return core ? core->boxCollection() : nullptr; }

    // Overlays go to the box being edited, which is the live box while both are the same; anything else to the
    // live box.
    box::IBox* boxForNewObject(IObjectItem::Type type) const
    {
        box::ICollection* const boxes = collection();
        if (!boxes)
            return nullptr;
        return boxes->boxByID(isOverlayType(type) ? boxes->previewBoxID() : boxes->liveBoxID());
    }

    // The global box first, then the scene boxes in slot order.
    template <typename Holds> box::IBox* boxHolding(Holds holds) const
    {
        box::ICollection* const boxes = collection();
        if (!boxes)
            return nullptr;
        if (box::IBox* const global = boxes->globalBox(); global && holds(global))
            return global;
        for (int const id : boxes->allBoxIDs()) {
            // Negative ids are passed over without a lookup, and an id that yields no box is
            // skipped as well.
            if (id < 0)
                continue;
            if (box::IBox* const box = boxes->boxByID(id); box && holds(box))
                return box;
        }
        return nullptr;
    }

    box::IBox* boxHoldingObject(QSharedPointer<IObjectItem> const& object) const
    {
        return object ? boxHolding([&object](box::IBox* box) { return holdsObject(box, object); }) : nullptr;
    }

    box::IBox* boxHoldingLayer(QSharedPointer<layer::ILayer> const& layer) const
    {
        return layer ? boxHolding([&layer](box::IBox* box) { return holdsLayer(box, layer); }) : nullptr;
    }

    void dropSelectedObject()
    {
        if (!selectedObject)
            return;
        // Told before the pointer is released, since this may be the last hold on the object.
        selectedObject->setSelect(false);
        selectedObject.reset();
    }
};

ObjectController::ObjectController(ICore* core) : d(std::make_unique<Impl>())
{
    d->owner = this;
    d->core = core;
}

// Defaulted here, where Impl is a complete type, because unique_ptr needs that to delete it.
ObjectController::~ObjectController() = default;

void ObjectController::createObject(IObjectItem::Type type)
{
    box::IBox* const box = d->boxForNewObject(type);
    if (!box)
        return;
    if (isSingleInstance(type)) {
        for (auto const& existing : box->objects()) {
            if (existing->type() != type)
                continue;
            // selectObject() returns at once for the object already selected. Emptying the
            // selection first makes selectionChanged go out even when the same object is asked for
            // again.
            selectObject(nullptr);
            selectObject(existing);
            // Only a text is shown again; the other kinds keep the visibility they had.
            if (type == IObjectItem::Type::Text)
                existing->setVisible(true);
            startEdit();
            return;
        }
    }
    IObjectItem* const made = box->createObjectItem(type, true);
    if (!made)
        return;
    // Shared ownership of the raw pointer starts here and must start only once: a second
    // QSharedPointer built from it would delete the object twice.
    QSharedPointer<IObjectItem> const object(made);
    // Added before it is selected, so that a slot of selectionChanged can already find its box
    // through selectedBox().
    box->objectList()->appendObject(object);
    selectObject(object);
    startEdit();
}

void ObjectController::moveObject(QSharedPointer<IObjectItem> object, int index)
{
    if (box::IBox* const box = d->boxHoldingObject(object))
        box->objectList()->moveObject(object, index);
}

void ObjectController::deleteObject(QSharedPointer<IObjectItem> object)
{
    box::IBox* const box = d->boxHoldingObject(object);
    // Deselected while its box still holds it, so slots run before it leaves the list. The
    // parameter is a copy of the pointer, which keeps the object alive after the selection lets
    // go. Deleting an object that is not selected leaves selection and mode as they are.
    if (object && object == d->selectedObject) {
        selectObject(nullptr);
        setMode(NoObjectEditing);
    }
    if (box)
        box->objectList()->deleteObject(object);
}

void ObjectController::selectLayer(QSharedPointer<layer::ILayer> const& layer)
{
    // Stored before the search, so the layer stays selected even when no box holds it. After a
    // null layer, selectedLayer() falls back to the live box.
    d->selectedLayer = layer;
    d->dropSelectedObject();
    d->selectedAudioSource.reset();
    box::IBox* const box = d->boxHoldingLayer(layer);
    if (!box)
        return;
    box->setActiveLayer(layer);
    emit selectionChanged();
}

QSharedPointer<layer::ILayer> ObjectController::selectedLayer() const
{
    // The fallback is written into the selection and then kept, so a later change of live box is
    // not followed until selectLayer() is called.
    if (!d->selectedLayer) {
        box::ICollection* const boxes = d->collection();
        if (box::IBox* const live = boxes ? boxes->boxByID(boxes->liveBoxID()) : nullptr)
            d->selectedLayer = live->activeLayer();
    }
    return d->selectedLayer;
}

bool ObjectController::selectObject(QSharedPointer<IObjectItem> const& object)
{
    // This also covers null while nothing is selected: there is no signal, and a selected audio
    // source stays.
    if (object == d->selectedObject)
        return true;
    d->dropSelectedObject();
    d->selectedObject = object;
    d->selectedAudioSource.reset();
    emit selectionChanged();
    return true;
}

QSharedPointer<IObjectItem> ObjectController::selectedObject() const
{
    return d->selectedObject;
}

void ObjectController::selectAudioSource(QSharedPointer<audio::ISourceObject> const& source)
{
    d->selectedAudioSource = source;
    d->dropSelectedObject();
    emit selectionChanged();
}

QSharedPointer<audio::ISourceObject> ObjectController::selectedAudioSource() const
{
    return d->selectedAudioSource;
}

void ObjectController::setMode(Mode mode)
{
    // Setting the present mode again is silent, so two startEdit() calls in a row emit modeChanged
    // once.
    if (mode == d->mode)
        return;
    d->mode = mode;
    emit modeChanged();
}

ObjectController::Mode ObjectController::mode() const
{
    return d->mode;
}

void ObjectController::startEdit()
{
    setMode(ObjectEditing);
}

void ObjectController::stopEdit()
{
    setMode(NoObjectEditing);
}

box::IBox* ObjectController::selectedBox() const
{
    if (box::IBox* const box = d->boxHoldingObject(d->selectedObject))
        return box;
    return d->boxHoldingLayer(d->selectedLayer);
}

void ObjectController::resetTextCreation()
{
    // Text is an overlay kind, so this reaches the box in which createObject() would put a new
    // text.
    if (box::IBox* const box = d->boxForNewObject(IObjectItem::Type::Text))
        box->resetTextCreation();
}

} // namespace core::video

#include "moc_object_controller.cpp"
