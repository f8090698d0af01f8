#include "core/facade/objects.h"

#include "core/core/core.h"
#include "core/facade/layers.h"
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
#include "libcore/video/titles/i_lower_third_model.h"

#include <QSharedPointer>
#include <QWeakPointer>

#include <map>

namespace core::facade {

namespace {

using core::video::IObjectItem;
using core::video::layer::IToolSelection;
using core::video::mouse::Mode;
using ObjectPtr = QSharedPointer<IObjectItem>;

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

class Objects::Impl
{
public:
    Impl(core::Core& root, Layers& layers) : root(root), layers(layers) {}

    core::video::box::ICollection* collection() const
    {
        core::video::ICore* const video = root.videoCore();
        return video ? video->boxCollection() : nullptr;
    }
    core::video::ObjectController* controller() const
    {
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

    // The living object of the ID, else null.
    ObjectPtr find(int objectId) const
    {
        auto const found = byId.find(objectId);
        return found == byId.end() ? ObjectPtr() : found->second.toStrongRef();
    }

    // The object's ID, handed out now if it has none. An entry whose object is gone is dropped when its address
    // comes back for another object: that one gets a new ID.
    int idOf(ObjectPtr const& object)
    {
        if (!object)
            return 0;
        IObjectItem const* const key = object.data();
        auto const known = byAddress.find(key);
        if (known != byAddress.end()) {
            if (find(known->second) == object)
                return known->second;
            byId.erase(known->second);
            byAddress.erase(known);
        }
        int const id = nextId++;
        byId.emplace(id, object.toWeakRef());
        byAddress.emplace(key, id);
        return id;
    }

    Selection selection()
    {
        Selection made;
        core::video::ObjectController* const objects = controller();
        if (!objects)
            return made;
        made.layerId = layers.selectedLayer();
        if (QSharedPointer<core::audio::ISourceObject> const source = objects->selectedAudioSource()) {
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

    core::Core& root;
    Layers& layers;
    std::map<int, QWeakPointer<IObjectItem>> byId;
    std::map<IObjectItem const*, int> byAddress;
    int nextId = 1;
};

Objects::Objects(core::Core& root, Layers& layers, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(root, layers))
{
    qRegisterMetaType<core::facade::Selection>();
    qRegisterMetaType<core::facade::LayerTool>();
    // The selection, the tool and the mouse live on the interface thread; a report from another thread comes
    // queued, and the values are read where it arrives.
    if (core::video::ObjectController* const controller = d->controller())
        connect(controller, &core::video::ObjectController::selectionChanged, this,
                [this] { emit selectionChanged(d->selection()); });
    if (IToolSelection* const tools = d->tools())
        connect(tools, &IToolSelection::selectedToolChanged, this, [this] { emit layerToolChanged(layerTool()); });
    if (core::video::mouse::IMouseManager* const mouse = d->mouse())
        connect(mouse, &core::video::mouse::IMouseManager::mouseModeChanged, this, [this] {
            if (isPlacingText())
                emit placingTextStarted();
        });
}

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
    controller->selectObject(nullptr);
    controller->selectLayer(controller->selectedLayer());
    setLayerTool(LayerTool::Settings);
}

bool Objects::isObjectVisible(int objectId) const
{
    ObjectPtr const object = d->find(objectId);
    return object && object->isVisible();
}

bool Objects::setObjectVisible(int objectId, bool visible)
{
    ObjectPtr const object = d->find(objectId);
    if (!object)
        return false;
    object->setVisible(visible);
    return true;
}

bool Objects::prepareLowerThird(int objectId)
{
    ObjectPtr const object = d->find(objectId);
    auto* const item = dynamic_cast<core::video::LowerThirdObjectItem*>(object.data());
    std::shared_ptr<core::video::lower_third::ILowerThirdModel> const model = item ? item->lowerThirdModel() : nullptr;
    if (!model)
        return false;
    model->initBeforeShowing();
    return true;
}

LayerTool Objects::layerTool() const
{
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
    if (core::video::mouse::IMouseManager* const mouse = d->mouse(); mouse && mouse->mouseMode() == Mode::PlacingText)
        mouse->setMouseMode(Mode::Normal);
}

int Objects::targetScene() const
{
    core::video::box::ICollection* const boxes = d->collection();
    if (!boxes)
        return -1;
    if (core::video::ObjectController* const controller = boxes->objectController())
        if (core::video::box::IBox* const box = controller->selectedBox())
            return box->id();
    core::video::BoxSelection* const overlay = boxes->overlayBoxSelection();
    core::video::box::IBox* const shown = overlay ? boxes->boxByID(overlay->selectedBoxId()) : nullptr;
    return shown ? shown->id() : -1;
}

int Objects::firstObject(int sceneId, SelectedKind kind) const
{
    core::video::box::ICollection* const boxes = d->collection();
    core::video::box::IBox* const box = boxes && sceneId >= 0 ? boxes->boxByID(sceneId) : nullptr;
    if (!box)
        return 0;
    for (ObjectPtr const& object : box->objects())
        if (object && kindOf(object->type()) == kind)
            return d->idOf(object);
    return 0;
}

namespace {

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
    stack->setEnabledAll(enabled);
    return true;
}

bool Objects::createObject(SelectedKind kind)
{
    core::video::ObjectController* const controller = d->controller();
    if (!controller)
        return false;
    switch (kind) {
    case SelectedKind::Text:
        // A text left half placed from before would take the next press instead of the new one.
        controller->resetTextCreation();
        controller->createObject(IObjectItem::Type::Text);
        return true;
    case SelectedKind::Drawing:
        controller->createObject(IObjectItem::Type::Draw);
        return true;
    case SelectedKind::Time:
        controller->createObject(IObjectItem::Type::Time);
        return true;
    case SelectedKind::Effects:
        controller->createObject(IObjectItem::Type::EffectStack);
        return true;
    case SelectedKind::LowerThird:
        controller->createObject(IObjectItem::Type::Title);
        return true;
    default:
        return false;
    }
}

} // namespace core::facade

#include "moc_objects.cpp"
