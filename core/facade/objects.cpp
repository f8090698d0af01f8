/*
 * Gives scene objects integer IDs and lets the interface find, select, show, edit, move and remove
 * them by ID. An ID counts only while a scene or the global box holds its object. Handing out an
 * ID also starts the signals about that object, so one that was never listed, selected or searched
 * for reports nothing. Scenes are likewise followed from the first objects() or lastObject() on.
 * The selection, the layer tool, the mouse mode and the stamp library are relayed from
 * construction, if their engine parts exist by then.
 */
#include "core/facade/objects.h"

#include "core/core/core.h"
#include "core/facade/layers.h"
#include "core/facade/lookup_p.h"
#include "core/facade/objects_effects_p.h"
#include "core/facade/objects_paint_p.h"
#include "core/facade/objects_time_p.h"
#include "core/facade/objects_titles_p.h"
#include "core/facade/weak_ids.h"
#include "libcore/audio/i_source_object.h"
#include "libcore/audio/microphone/i_microphone.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/box_selection.h"
#include "libcore/video/effects/stack.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_tool_selection.h"
#include "libcore/video/mouse/i_mouse_manager.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/paint/paint_tool_settings.h"
#include "libcore/video/paint/shape.h"
#include "libcore/video/paint/stamp_manager.h"
#include "libcore/video/time/i_clock.h"
#include "libcore/video/time/i_stopwatch.h"
#include "libcore/video/time/i_timer.h"
#include "libcore/video/time/time.h"
#include "libcore/video/titles/i_lower_third_model.h"

#include <QPointer>
#include <QSharedPointer>
#include <QWeakPointer>

#include <algorithm>
#include <map>
#include <optional>

namespace core::facade {

namespace {

using core::video::IObjectItem;
using core::video::layer::IToolSelection;
using core::video::mouse::Mode;
using ObjectPtr = QSharedPointer<IObjectItem>;

// The switch has no default, so a compiler can warn when a type is added to the engine; until it
// is handled here, such an object reads as OtherObject.
SelectedKind kindOf(IObjectItem::Type type)
{
    switch (type) {
    case IObjectItem::Type::Text:
        return SelectedKind::Text;
    case IObjectItem::Type::Time:
        return SelectedKind::Time;
    case IObjectItem::Type::EffectStack:
        return SelectedKind::Effects;
    case IObjectItem::Type::Draw:
        return SelectedKind::Drawing;
    case IObjectItem::Type::Title:
        return SelectedKind::LowerThird;
    }
    return SelectedKind::OtherObject;
}

} // namespace

// Holds the ID table, the followed scenes and the way to the engine's parts. Objects keeps it in a
// unique_ptr, which does not pass const on, so const methods of Objects can still hand out IDs and
// make connections through it.
class Objects::Impl
{
public:
    Impl(core::Core& root, Layers& layers, Objects* owner) : root(root), layers(layers), owner(owner) {}

    core::video::box::ICollection* collection() const { return detail::collectionOf(root); }
    core::video::ObjectController* controller() const
    {
        // Looked up anew on each call and not kept; callers must expect null, as there may be no
        // video engine or no collection.
        core::video::box::ICollection* const boxes = collection();
        return boxes ? boxes->objectController() : nullptr;
    }
    IToolSelection* tools() const
    {
        core::video::ICore* const video = root.videoCore();
        return video ? video->layerToolSelection() : nullptr;
    }
    core::video::mouse::IMouseManager* mouse() const
    {
        core::video::box::ICollection* const boxes = collection();
        return boxes ? boxes->mouseManager() : nullptr;
    }

    // The object of the ID while a scene or the global box holds it, else null. An object taken out of its scene
    // can live on for a moment in a frame the video thread is drawing; it is no longer there to act on.
    ObjectPtr find(int objectId) const
    {
        ObjectPtr const object = ids.find(objectId);
        return object && sceneHolding(object) >= 0 ? object : nullptr;
    }

    // The ID of the scene (or of the global box) that holds the object, -1 when none does.
    int sceneHolding(ObjectPtr const& object) const
    {
        core::video::box::ICollection* const boxes = collection();
        if (!boxes)
            return -1;
        auto const holds = [&](core::video::box::IBox* box) {
            if (!box)
                return false;
            // Kept in a local so that begin and end belong to the same vector.
            std::vector<ObjectPtr> const held = box->objects();
            return std::find(held.begin(), held.end(), object) != held.end();
        };
        // The loop does not stop at a match, so the last scene listed wins: if scenes 3 and 7 both
        // hold the object, in that order, the answer is 7.
        int found = -1;
        for (int const sceneId : boxes->allBoxIDs())
            if (core::video::box::IBox* const box = boxes->boxByID(sceneId); holds(box))
                found = sceneId;
        // The global box is asked only after no scene matched, so a scene takes precedence over
        // it.
        if (found < 0 && holds(boxes->globalBox()))
            found = boxes->globalBox()->id();
        return found;
    }

    // The object's ID, handed out now if it has none. An entry whose object is gone is dropped when its address
    // comes back for another object: that one gets a new ID.
    int idOf(ObjectPtr const& object)
    {
        bool made = false;
        int const id = ids.idOf(object, &made);
        // The watches are made once, when the ID is new. Made on each call, they would pile up,
        // and one rename would arrive as several objectRenamed signals.
        if (made) {
            watchObject(id, object);
            watchRow(id, object);
            detail::watchEffectStack(*owner, id, object);
            detail::watchText(*owner, id, object);
            detail::watchTime(*owner, id, object, collection());
            detail::watchTitles(*owner, id, object, collection());
            detail::watchDrawing(*owner, id, object, collection());
        }
        return id;
    }

    // Whether the object's overlay is on, as isObjectOn() tells it.
    static bool isOn(ObjectPtr const& object)
    {
        // For a time or a lower third this is not the item's own visibility: a visible time object
        // whose time is disabled is off, and a lower third is on as soon as one title in its list
        // is enabled.
        switch (object->type()) {
        case IObjectItem::Type::Time:
            if (auto* const time = dynamic_cast<core::video::TimeObjectItem*>(object.data()))
                return !time->isTimeDisabled();
            return false;
        case IObjectItem::Type::Title:
            if (auto* const title = dynamic_cast<core::video::LowerThirdObjectItem*>(object.data())) {
                std::shared_ptr<core::video::lower_third::ILowerThirdModel> const model = title->lowerThirdModel();
                if (!model)
                    return false;
                for (auto const& made : model->getUserCreatedLowerThirds())
                    if (made.enabled)
                        return true;
            }
            return false;
        default:
            return object->isVisible();
        }
    }

    // Follows the object's overlay going on or off, for objectOnChanged. The connections end with the object's
    // parts, which the object owns.
    void watchObject(int id, ObjectPtr const& object)
    {
        // The lambda holds the ID and not the pointer: a strong pointer kept by a connection on
        // the object or its parts would stop the object from ever being freed. find() also drops a
        // report about an object that has left its scene.
        auto const report = [this, id] {
            if (ObjectPtr const current = find(id))
                emit owner->objectOnChanged(id, isOn(current));
        };
        switch (object->type()) {
        case IObjectItem::Type::Time: {
            auto* const item = dynamic_cast<core::video::TimeObjectItem*>(object.data());
            QSharedPointer<core::video::time::Time> const time = item ? item->timeInterface() : nullptr;
            if (!time)
                return;
            // Timer, clock and stopwatch share one report, which asks the item as a whole and
            // concludes nothing from the part that sent it.
            if (auto* const timer = time->timer()) {
                QObject::connect(timer, &core::video::time::ITimer::shown, owner, report);
                QObject::connect(timer, &core::video::time::ITimer::hidden, owner, report);
            }
            if (auto* const clock = time->clock()) {
                QObject::connect(clock, &core::video::time::IClock::shown, owner, report);
                QObject::connect(clock, &core::video::time::IClock::hidden, owner, report);
            }
            if (auto* const stopwatch = time->stopwatch()) {
                QObject::connect(stopwatch, &core::video::time::IStopwatch::shown, owner, report);
                QObject::connect(stopwatch, &core::video::time::IStopwatch::hidden, owner, report);
            }
            return;
        }
        case IObjectItem::Type::Title: {
            auto* const item = dynamic_cast<core::video::LowerThirdObjectItem*>(object.data());
            std::shared_ptr<core::video::lower_third::ILowerThirdModel> const model =
                item ? item->lowerThirdModel() : nullptr;
            if (!model)
                return;
            // The model tells which way the title went; its list may still be settling when it does.
            QObject::connect(model.get(), &core::video::lower_third::ILowerThirdModel::userLowerThirdActivated, owner,
                             [this, id] {
                                 if (find(id))
                                     emit owner->objectOnChanged(id, true);
                             });
            QObject::connect(model.get(), &core::video::lower_third::ILowerThirdModel::userLowerThirdDeactivated, owner,
                             [this, id] {
                                 if (find(id))
                                     emit owner->objectOnChanged(id, false);
                             });
            return;
        }
        default:
            // A text's or a drawing's visibility may be switched from a drawing on another thread: queued here.
            QObject::connect(object.data(), &IObjectItem::visibleChanged, owner, report, Qt::QueuedConnection);
            return;
        }
    }

    // Follows the object's name and visibility, for a scene row.
    void watchRow(int id, ObjectPtr const& object);
    ObjectInfo info(ObjectPtr const& object);

    // Follows the scene's list of objects, for sceneObjectsChanged; a scene gone and made again is followed anew.
    void watchScene(core::video::box::IBox* box)
    {
        int const sceneId = box->id();
        // A scene not seen before gets an empty entry here, which differs from the box and is
        // filled below.
        QPointer<QObject>& watched = watchedScenes[sceneId];
        // The QPointer turns null when its scene is destroyed, so a new scene under the same ID is
        // followed even if it lands at the old address. A living scene is not connected twice.
        if (watched == box)
            return;
        watched = box;
        QObject::connect(box, &core::video::box::IBox::objectsChanged, owner,
                         [this, sceneId] { emit owner->sceneObjectsChanged(sceneId); });
    }

    // Picks one kind in a fixed order: sound, then object, then layer. The layer ID is filled in
    // whichever kind wins, so with a text selected the kind is Text while layerId still tells what
    // Layers::selectedLayer() answers. Asking can hand out a new ID for the selected object,
    // together with its watches, which is why this is not const.
    Selection selection()
    {
        Selection made;
        core::video::ObjectController* const objects = controller();
        if (!objects)
            return made;
        made.layerId = layers.selectedLayer();
        if (QSharedPointer<core::audio::ISourceObject> const source = objects->selectedAudioSource()) {
            // The fallback comes first: it stays for a source type not named below, and for a
            // microphone source whose cast fails.
            made.kind = SelectedKind::OtherSound;
            if (source->sourceType() == core::audio::ISourceObject::Microphone) {
                if (auto const microphone = source.dynamicCast<core::audio::microphone::IMicrophone>()) {
                    made.kind = SelectedKind::Microphone;
                    // The mix knows the system sound by its fixed name, whatever the object calls itself.
                    made.microphoneId = microphone->isSystemSound()
                                            ? core::audio::microphone::IMicrophone::systemSoundName()
                                            : microphone->name();
                }
            } else if (source->sourceType() == core::audio::ISourceObject::AudioPlayer) {
                made.kind = SelectedKind::AudioPlayer;
            }
        } else if (ObjectPtr const object = objects->selectedObject()) {
            made.kind = kindOf(object->type());
            made.objectId = idOf(object);
        } else if (objects->selectedLayer()) {
            made.kind = SelectedKind::Layer;
        }
        return made;
    }

    // The engine root and the Layers facade are held by reference and must outlive this object.
    // The owner is the facade that holds it; as the receiver of the connections, it ends them when
    // it goes.
    core::Core& root;
    Layers& layers;
    Objects* const owner;
    std::map<int, QPointer<QObject>> watchedScenes;
    // An entry does not keep its object alive, so an ID that was valid before can later find
    // nothing.
    WeakIds<IObjectItem> ids;
};

Objects::Objects(core::Core& root, Layers& layers, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(root, layers, this))
{
    // Registered so that both types can be carried by queued connections.
    qRegisterMetaType<core::facade::Selection>();
    qRegisterMetaType<core::facade::LayerTool>();
    // The selection, the tool and the mouse live on the interface thread; a report from another thread comes
    // queued, and the values are read where it arrives.
    if (core::video::ObjectController* const controller = d->controller())
        connect(controller, &core::video::ObjectController::selectionChanged, this,
                [this] { emit selectionChanged(d->selection()); });
    // The signal's own value is not used: layerTool() is read on arrival, which narrows the
    // engine's tools to the two that the facade tells apart.
    if (IToolSelection* const tools = d->tools())
        connect(tools, &IToolSelection::selectedToolChanged, this, [this] { emit layerToolChanged(layerTool()); });
    if (core::video::mouse::IMouseManager* const mouse = d->mouse())
        connect(mouse, &core::video::mouse::IMouseManager::mouseModeChanged, this, [this] {
            // Only entering the mode is told; a change to any other mode passes without a signal.
            if (isPlacingText())
                emit placingTextStarted();
        });
    // The stamp library lives on the interface thread too; its news passes on at once, so that a panel that copies
    // a file shows its tile when the copy returns.
    connect(&core::video::StampManager::instance(), &core::video::StampManager::stampAdd, this, &Objects::stampAdded);
}

// Defined where Impl is complete, as unique_ptr needs that to delete it.
Objects::~Objects() = default;

Selection Objects::selection() const
{
    return d->selection();
}

void Objects::selectActiveLayer()
{
    core::video::ObjectController* const controller = d->controller();
    if (!controller)
        return;
    // The object goes first, because selection() ranks a selected object above a layer and would
    // otherwise go on reporting it. The layer is then selected again, and its tool is set back to
    // the settings.
    controller->selectObject(nullptr);
    controller->selectLayer(controller->selectedLayer());
    setLayerTool(LayerTool::Settings);
}

bool Objects::isObjectVisible(int objectId) const
{
    // This is the item's plain visibility; for a time or a lower third isObjectOn() can answer
    // differently.
    ObjectPtr const object = d->find(objectId);
    return object && object->isVisible();
}

bool Objects::setObjectVisible(int objectId, bool visible)
{
    ObjectPtr const object = d->find(objectId);
    if (!object)
        return false;
    // True tells that the object was found, not that anything changed. A change is reported by the
    // object's own signal, which watchRow() has queued, so objectVisibleChanged comes only after
    // this method has returned.
    object->setVisible(visible);
    return true;
}

bool Objects::prepareLowerThird(int objectId)
{
    ObjectPtr const object = d->find(objectId);
    // An unknown ID gives a null object, and a dynamic_cast of null is null, so the one check of
    // the model covers a missing object, an object of another kind and a missing model.
    auto* const item = dynamic_cast<core::video::LowerThirdObjectItem*>(object.data());
    std::shared_ptr<core::video::lower_third::ILowerThirdModel> const model = item ? item->lowerThirdModel() : nullptr;
    if (!model)
        return false;
    model->initBeforeShowing();
    return true;
}

LayerTool Objects::layerTool() const
{
    // Any other tool, and no tool selection at all, reads as Settings.
    IToolSelection const* const tools = d->tools();
    return tools && tools->selectedTool() == IToolSelection::BackgroundTool ? LayerTool::VirtualBackground
                                                                            : LayerTool::Settings;
}

void Objects::setLayerTool(LayerTool tool)
{
    if (IToolSelection* const tools = d->tools())
        tools->selectTool(tool == LayerTool::VirtualBackground ? IToolSelection::BackgroundTool
                                                               : IToolSelection::LayerSettings);
}

bool Objects::isPlacingText() const
{
    core::video::mouse::IMouseManager const* const mouse = d->mouse();
    return mouse && mouse->mouseMode() == Mode::PlacingText;
}

void Objects::stopPlacingText()
{
    // The mode is checked first so that a call that comes when no text is being placed leaves
    // another mouse mode as it is.
    if (core::video::mouse::IMouseManager* const mouse = d->mouse(); mouse && mouse->mouseMode() == Mode::PlacingText)
        mouse->setMouseMode(Mode::Normal);
}

int Objects::targetScene() const
{
    core::video::box::ICollection* const boxes = d->collection();
    if (!boxes)
        return -1;
    // The selection's scene comes before the overlay's: with scene 4 selected and scene 2 in the
    // overlay the answer is 4, and with no scene selected it is 2.
    if (core::video::ObjectController* const controller = boxes->objectController())
        if (core::video::box::IBox* const box = controller->selectedBox())
            return box->id();
    core::video::BoxSelection* const overlay = boxes->overlayBoxSelection();
    // The overlay's ID is looked up and not returned as it stands, so an ID without a scene gives
    // -1.
    core::video::box::IBox* const shown = overlay ? boxes->boxByID(overlay->selectedBoxId()) : nullptr;
    return shown ? shown->id() : -1;
}

int Objects::firstObject(int sceneId, SelectedKind kind) const
{
    core::video::box::IBox* const box = detail::sceneOf(d->root, sceneId);
    if (!box)
        return 0;
    // The list's order decides, and null entries are passed over. The match gets its ID here if it
    // had none; the scene itself is not followed, unlike in lastObject().
    for (ObjectPtr const& object : box->objects())
        if (object && kindOf(object->type()) == kind)
            return d->idOf(object);
    return 0;
}

namespace {

// Gives null for a null object as well as for one that is no effects object, so the result of
// find() can be handed over unchecked.
QSharedPointer<core::video::effects::Stack> stackOf(ObjectPtr const& object)
{
    auto* const item = dynamic_cast<core::video::EffectsObjectItem*>(object.data());
    return item ? item->effectsStack() : nullptr;
}

} // namespace

bool Objects::anyEffectEnabled(int objectId) const
{
    QSharedPointer<core::video::effects::Stack> const stack = stackOf(d->find(objectId));
    if (!stack)
        return false;
    // One enabled effect is enough and ends the search; an empty stack gives false.
    for (int i = 0; i < stack->count(); ++i)
        if (stack->isEnabled(i))
            return true;
    return false;
}

bool Objects::setAllEffectsEnabled(int objectId, bool enabled)
{
    QSharedPointer<core::video::effects::Stack> const stack = stackOf(d->find(objectId));
    if (!stack)
        return false;
    // An empty stack answers true as well: the result tells that there is a stack, not that an
    // effect changed.
    stack->setEnabledAll(enabled);
    return true;
}

bool Objects::createObject(SelectedKind kind)
{
    // Stays empty for kinds that are not created here, such as Layer or Microphone, and the method
    // then answers false.
    std::optional<IObjectItem::Type> type;
    switch (kind) {
    case SelectedKind::Text:
        type = IObjectItem::Type::Text;
        break;
    case SelectedKind::Drawing:
        type = IObjectItem::Type::Draw;
        break;
    case SelectedKind::Time:
        type = IObjectItem::Type::Time;
        break;
    case SelectedKind::Effects:
        type = IObjectItem::Type::EffectStack;
        break;
    case SelectedKind::LowerThird:
        type = IObjectItem::Type::Title;
        break;
    default:
        break;
    }
    core::video::ObjectController* const controller = d->controller();
    if (!type || !controller)
        return false;
    // No ID comes back from here: the new object gets one when it is first listed, searched for or
    // reported as the selection.
    controller->createObject(*type);
    return true;
}

int Objects::selectedScene() const
{
    core::video::ObjectController const* const controller = d->controller();
    // Only the selection counts here; targetScene() goes on to the overlay's scene where this
    // gives -1.
    core::video::box::IBox const* const box = controller ? controller->selectedBox() : nullptr;
    return box ? box->id() : -1;
}

int Objects::lastObject(int sceneId, SelectedKind kind) const
{
    core::video::box::IBox* const box = detail::sceneOf(d->root, sceneId);
    if (!box)
        return 0;
    // Followed whatever the search finds, so that the caller can hear through sceneObjectsChanged
    // that its answer may be out of date.
    d->watchScene(box);
    // Overwritten at each match, so the last one stays: in a list of Text, Draw, Text a search for
    // Text ends with the third entry, where firstObject() stops at the first.
    ObjectPtr last;
    for (ObjectPtr const& object : box->objects())
        if (object && kindOf(object->type()) == kind)
            last = object;
    return d->idOf(last);
}

bool Objects::isObjectOn(int objectId) const
{
    ObjectPtr const object = d->find(objectId);
    return object && Impl::isOn(object);
}

DrawingTool Objects::drawingTool() const
{
    core::video::box::ICollection* const boxes = d->collection();
    core::video::paint::PaintToolSettings const* const tools = boxes ? boxes->paintTools() : nullptr;
    // Checked before the tool, because a tool can still be set while drawing is disabled, and that
    // has to read as Off.
    if (!tools || !tools->isEnabled())
        return DrawingTool::Off;
    using core::video::paint::PaintToolType;
    if (tools->tool() == PaintToolType::PenTool)
        return DrawingTool::Pen;
    if (tools->tool() != PaintToolType::ShapeTool)
        return DrawingTool::Other;
    switch (tools->shape()) {
    case core::video::ShapeType::Arrow:
        return DrawingTool::Arrow;
    case core::video::ShapeType::Rectangle:
        return DrawingTool::Rectangle;
    case core::video::ShapeType::Ellipse:
        return DrawingTool::Ellipse;
    }
    // Reached by a shape that has no counterpart in the facade, as the switch has no default.
    return DrawingTool::Other;
}

bool Objects::setDrawingTool(DrawingTool tool)
{
    core::video::box::ICollection* const boxes = d->collection();
    core::video::paint::PaintToolSettings* const tools = boxes ? boxes->paintTools() : nullptr;
    // Other is only an answer of drawingTool(); it names no particular tool that could be set.
    if (!tools || tool == DrawingTool::Other)
        return false;
    using core::video::ShapeType;
    using core::video::paint::PaintToolType;
    switch (tool) {
    case DrawingTool::Off:
        tools->disable();
        break;
    case DrawingTool::Pen:
        tools->setTool(PaintToolType::PenTool);
        break;
    case DrawingTool::Arrow:
        // The shape is set before the tool, here and in the two cases below. The other way round,
        // drawingTool() could for a moment answer with the earlier shape, such as Ellipse on the
        // way to Arrow.
        tools->setShape(ShapeType::Arrow);
        tools->setTool(PaintToolType::ShapeTool);
        break;
    case DrawingTool::Rectangle:
        tools->setShape(ShapeType::Rectangle);
        tools->setTool(PaintToolType::ShapeTool);
        break;
    case DrawingTool::Ellipse:
        tools->setShape(ShapeType::Ellipse);
        tools->setTool(PaintToolType::ShapeTool);
        break;
    // Turned away above already; the case only keeps the switch covering this value.
    case DrawingTool::Other:
        break;
    }
    return true;
}

// Runs beside watchObject(), once per ID. For a text or a drawing, one change of visibility
// therefore gives two signals: objectOnChanged and objectVisibleChanged. For a time or a lower
// third only the second follows the item's visibility.
void Objects::Impl::watchRow(int id, ObjectPtr const& object)
{
    QObject::connect(object.data(), &IObjectItem::nameChanged, owner, [this, id] {
        if (ObjectPtr const current = find(id))
            emit owner->objectRenamed(id, current->name());
    });
    // A drawing may be shown or hidden from another thread: queued here, and read where it arrives.
    QObject::connect(
        object.data(), &IObjectItem::visibleChanged, owner,
        [this, id] {
            if (ObjectPtr const current = find(id))
                emit owner->objectVisibleChanged(id, current->isVisible());
        },
        Qt::QueuedConnection);
}

// Needs a non-null object. The ID is handed out here if there is none yet, and the scene is found
// by searching the scenes' lists, which gives -1 when none holds the object.
ObjectInfo Objects::Impl::info(ObjectPtr const& object)
{
    ObjectInfo made;
    made.id = idOf(object);
    made.sceneId = sceneHolding(object);
    made.name = object->name();
    made.kind = kindOf(object->type());
    made.visible = object->isVisible();
    made.canChangeVisibility = object->canChangeVisibility();
    return made;
}

QList<ObjectInfo> Objects::objects(int sceneId) const
{
    QList<ObjectInfo> listed;
    core::video::box::IBox* const box = detail::sceneOf(d->root, sceneId);
    if (!box)
        return listed;
    d->watchScene(box);
    for (ObjectPtr const& object : box->objects()) {
        if (!object)
            continue;
        ObjectInfo made = d->info(object);
        // Replaces what info() found: an object held by scenes 2 and 5 would carry 5 there, even
        // in the list asked for scene 2.
        made.sceneId = sceneId;
        listed << made;
    }
    return listed;
}

std::optional<ObjectInfo> Objects::object(int objectId) const
{
    ObjectPtr const object = d->find(objectId);
    if (!object)
        return std::nullopt;
    return d->info(object);
}

bool Objects::selectObject(int objectId)
{
    ObjectPtr const object = d->find(objectId);
    core::video::ObjectController* const controller = d->controller();
    if (!object || !controller)
        return false;
    // The selectionChanged signal is not emitted here; it follows when the controller reports its
    // own change.
    controller->selectObject(object);
    return true;
}

bool Objects::editObject(int objectId)
{
    // startEdit() takes no object, so the one to edit has to be selected first. A true answer also
    // means that there is a controller, which is why it is not checked again below.
    if (!selectObject(objectId))
        return false;
    d->controller()->startEdit();
    return true;
}

bool Objects::removeObject(int objectId)
{
    ObjectPtr const object = d->find(objectId);
    core::video::ObjectController* const controller = d->controller();
    if (!object || !controller)
        return false;
    // The local pointer keeps the object alive during the call. Its ID finds nothing once no scene
    // and no global box holds the object.
    controller->deleteObject(object);
    return true;
}

bool Objects::moveObject(int objectId, int index)
{
    ObjectPtr const object = d->find(objectId);
    core::video::ObjectController* const controller = d->controller();
    if (!object || !controller)
        return false;
    // The index is passed on as given, so true tells only that the object was found and the
    // controller asked, not that its place changed.
    controller->moveObject(object, index);
    return true;
}

// Impl is complete in this file only, so helpers elsewhere reach an object through this access
// class. The rule of Impl::find() holds for them too: null once the object is in no scene.
QSharedPointer<core::video::IObjectItem> detail::ObjectsAccess::find(Objects const& objects, int objectId)
{
    return objects.d->find(objectId);
}

// Impl holds the engine by reference, so even a const facade gives out a root that can be changed.
core::Core& detail::ObjectsAccess::root(Objects const& objects)
{
    return objects.d->root;
}

} // namespace core::facade

#include "moc_objects.cpp"
