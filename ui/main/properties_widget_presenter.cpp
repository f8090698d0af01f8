#include "ui/main/properties_widget_presenter.h"

#include "core/core/core.h"
#include "core/facade/facades.h"
#include "libcore/audio/i_source_object.h"
#include "libcore/audio/microphone/i_microphone.h"
#include "libcore/audio/sources/i_player.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_tool_selection.h"
#include "libcore/video/mouse/i_mouse_manager.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/object_items.h"
#include "ui/main/properties_view.h"

#include <QObject>
#include <QWeakPointer>

namespace ui::main {

using core::video::IObjectItem;
using core::video::layer::IToolSelection;
using core::video::mouse::Mode;

class PropertiesWidgetPresenter::Impl : public QObject
{
public:
    Impl(IPropertiesView* view, core::facade::Facades* core) : view(view), core(core)
    {
        videoCore = core ? core->videoCore() : nullptr;
        collection = videoCore ? videoCore->boxCollection() : nullptr;
        toolSelection = videoCore ? videoCore->layerToolSelection() : nullptr;
        controller = collection ? collection->objectController() : nullptr;
        mouse = collection ? collection->mouseManager() : nullptr;
    }

    void connectEngine()
    {
        if (controller)
            connect(controller, &core::video::ObjectController::selectionChanged, this, [this] { updateBox(); });
        if (mouse)
            connect(mouse, &core::video::mouse::IMouseManager::mouseModeChanged, this, [this] { onMouseMode(); });
        if (toolSelection)
            connect(toolSelection, &IToolSelection::selectedToolChanged, this, [this] { onSelectedTool(); });
    }

    // Picks the panel for what the object controller has selected now.
    void updateBox()
    {
        if (!controller) {
            view->selectedNothing();
            return;
        }
        if (auto const source = controller->selectedAudioSource()) {
            showAudioSource(source);
        } else if (auto const object = controller->selectedObject()) {
            // Clicking the live view selects the object again: its panel is already there.
            if (object == lastShown.toStrongRef())
                return;
            lastShown = object;
            showObject(object);
            return;
        } else if (controller->selectedLayer()) {
            showLayerTool();
        } else {
            view->selectedNothing();
        }
        lastShown.clear();
    }

    void showAudioSource(QSharedPointer<core::audio::ISourceObject> const& source)
    {
        switch (source->sourceType()) {
        case core::audio::ISourceObject::Microphone:
            if (auto microphone = source.dynamicCast<core::audio::microphone::IMicrophone>())
                view->selectedMicrophone(core, microphone);
            break;
        case core::audio::ISourceObject::AudioPlayer:
            if (auto player = source.dynamicCast<core::audio::player::IPlayer>())
                view->selectedAudioPlayer(core, player);
            break;
        default:
            break;
        }
    }

    void showObject(QSharedPointer<IObjectItem> const& object)
    {
        switch (object->type()) {
        case IObjectItem::Type::Text:
            if (auto* const item = dynamic_cast<core::video::TextObjectItem*>(object.data()))
                view->selectedText(core, item->textInterface());
            break;
        case IObjectItem::Type::Time:
            if (auto* const item = dynamic_cast<core::video::TimeObjectItem*>(object.data()))
                view->selectedTime(item->timeInterface(), videoCore);
            break;
        case IObjectItem::Type::EffectStack:
            if (auto* const item = dynamic_cast<core::video::EffectsObjectItem*>(object.data()))
                view->selectedEffects(core, item->effectsStack());
            break;
        case IObjectItem::Type::Draw:
            if (auto* const item = dynamic_cast<core::video::DrawObjectItem*>(object.data()))
                view->selectedPaint(core, item->paintInterface());
            break;
        case IObjectItem::Type::Title:
            if (auto* const item = dynamic_cast<core::video::LowerThirdObjectItem*>(object.data()))
                view->selectedLowerThird(item->lowerThirdModel(), videoCore);
            break;
        default:
            break;
        }
    }

    // The layer's own tool: its settings, or its virtual background.
    void showLayerTool()
    {
        if (!toolSelection)
            return;
        switch (toolSelection->selectedTool()) {
        case IToolSelection::LayerSettings:
            view->selectedLayer(core);
            break;
        case IToolSelection::BackgroundTool:
            // A click meant to place a text would otherwise land on the background panel's picture.
            if (mouse && mouse->mouseMode() == Mode::PlacingText)
                mouse->setMouseMode(Mode::Normal);
            view->selectedVirtualBackground(core);
            break;
        default:
            break;
        }
    }

    void onMouseMode()
    {
        if (mouse->mouseMode() != Mode::PlacingText)
            return;
        // The new text is placed on the picture, not in a panel: the panel goes, the layer keeps its settings.
        // The object's panel is gone, so selecting the object again must bring it back.
        lastShown.clear();
        view->selectedNothing();
        if (toolSelection)
            toolSelection->selectTool(IToolSelection::LayerSettings);
    }

    void onSelectedTool()
    {
        if (!controller || !controller->selectedLayer())
            return;
        // A layer's panel takes the place of the object's, if one was shown.
        lastShown.clear();
        showLayerTool();
    }

    IPropertiesView* const view;
    core::facade::Facades* const core;
    core::video::ICore* videoCore = nullptr;
    core::video::box::ICollection* collection = nullptr;
    IToolSelection* toolSelection = nullptr;
    core::video::ObjectController* controller = nullptr;
    core::video::mouse::IMouseManager* mouse = nullptr;
    // The object whose panel is shown; weak, so that a deleted object does not stay alive for the comparison.
    QWeakPointer<IObjectItem> lastShown;
};

PropertiesWidgetPresenter::PropertiesWidgetPresenter(IPropertiesView* view, core::facade::Facades* core)
{
    view->initialize(core);
    d = std::make_unique<Impl>(view, core);
    d->connectEngine();
    d->updateBox();
}

PropertiesWidgetPresenter::~PropertiesWidgetPresenter() = default;

void PropertiesWidgetPresenter::enableSelectedObject(bool enabled)
{
    if (!d->controller)
        return;
    if (auto const object = d->controller->selectedObject())
        object->setVisible(enabled);
}

void PropertiesWidgetPresenter::selectActiveLayer()
{
    if (!d->controller)
        return;
    d->controller->selectObject(nullptr);
    d->controller->selectLayer(d->controller->selectedLayer());
    if (d->toolSelection)
        d->toolSelection->selectTool(IToolSelection::LayerSettings);
}

void PropertiesWidgetPresenter::showVirtualBackgroundSettings()
{
    if (d->toolSelection)
        d->toolSelection->selectTool(IToolSelection::BackgroundTool);
}

} // namespace ui::main
