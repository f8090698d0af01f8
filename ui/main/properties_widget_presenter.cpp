#include "ui/main/properties_widget_presenter.h"

#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "ui/main/properties_view.h"

#include <QObject>

namespace ui::main {

using core::facade::LayerTool;
using core::facade::SelectedKind;
using core::facade::Selection;

class PropertiesWidgetPresenter::Impl : public QObject
{
public:
    Impl(IPropertiesView* view, core::facade::Facades* core)
        : view(view), core(core), objects(core ? &core->objects() : nullptr)
    {}

    void connectEngine()
    {
        if (!objects)
            return;
        connect(objects, &core::facade::Objects::selectionChanged, this,
                [this](Selection const& selection) { updateBox(selection); });
        connect(objects, &core::facade::Objects::placingTextStarted, this, [this] { onPlacingText(); });
        connect(objects, &core::facade::Objects::layerToolChanged, this, [this] { onSelectedTool(); });
    }

    // Picks the panel for what is selected now.
    void updateBox(Selection const& selection)
    {
        switch (selection.kind) {
        case SelectedKind::Microphone:
            view->selectedMicrophone(core, selection.microphoneId);
            break;
        case SelectedKind::AudioPlayer:
            view->selectedAudioPlayer(core);
            break;
        case SelectedKind::OtherSound:
            break;
        case SelectedKind::Text:
        case SelectedKind::Drawing:
        case SelectedKind::Time:
        case SelectedKind::Effects:
        case SelectedKind::LowerThird:
        case SelectedKind::OtherObject:
            // Clicking the live view selects the object again: its panel is already there.
            if (selection.objectId == lastShown)
                return;
            lastShown = selection.objectId;
            showObject(selection);
            return;
        case SelectedKind::Layer:
            showLayerTool();
            break;
        case SelectedKind::Nothing:
            view->selectedNothing();
            break;
        }
        lastShown = 0;
    }

    void showObject(Selection const& selection)
    {
        int const id = selection.objectId;
        switch (selection.kind) {
        case SelectedKind::Text:
            view->selectedText(core, id);
            break;
        case SelectedKind::Time:
            view->selectedTime(core, id);
            break;
        case SelectedKind::Effects:
            view->selectedEffects(core, id);
            break;
        case SelectedKind::Drawing:
            view->selectedPaint(core, id);
            break;
        case SelectedKind::LowerThird:
            view->selectedLowerThird(core, id);
            break;
        default:
            break;
        }
    }

    // The layer's own tool: its settings, or its virtual background.
    void showLayerTool()
    {
        if (!objects)
            return;
        switch (objects->layerTool()) {
        case LayerTool::Settings:
            view->selectedLayer(core);
            break;
        case LayerTool::VirtualBackground:
            // A click meant to place a text would otherwise land on the background panel's picture.
            objects->stopPlacingText();
            view->selectedVirtualBackground(core);
            break;
        }
    }

    void onPlacingText()
    {
        // The new text is placed on the picture, not in a panel: the panel goes, the layer keeps its settings.
        // The object's panel is gone, so selecting the object again must bring it back.
        lastShown = 0;
        view->selectedNothing();
        objects->setLayerTool(LayerTool::Settings);
    }

    void onSelectedTool()
    {
        if (objects->selection().layerId == 0)
            return;
        // A layer's panel takes the place of the object's, if one was shown.
        lastShown = 0;
        showLayerTool();
    }

    IPropertiesView* const view;
    core::facade::Facades* const core;
    core::facade::Objects* const objects;
    // The Objects facade's ID of the object whose panel is shown; 0 for none. IDs are never reused, so a new object
    // never passes for the one shown.
    int lastShown = 0;
};

PropertiesWidgetPresenter::PropertiesWidgetPresenter(IPropertiesView* view, core::facade::Facades* core)
{
    view->initialize(core);
    d = std::make_unique<Impl>(view, core);
    d->connectEngine();
    if (d->objects)
        d->updateBox(d->objects->selection());
    else
        view->selectedNothing();
}

PropertiesWidgetPresenter::~PropertiesWidgetPresenter() = default;

void PropertiesWidgetPresenter::enableSelectedObject(bool enabled)
{
    if (!d->objects)
        return;
    if (int const object = d->objects->selection().objectId)
        d->objects->setObjectVisible(object, enabled);
}

void PropertiesWidgetPresenter::selectActiveLayer()
{
    if (d->objects)
        d->objects->selectActiveLayer();
}

void PropertiesWidgetPresenter::showVirtualBackgroundSettings()
{
    if (d->objects)
        d->objects->setLayerTool(LayerTool::VirtualBackground);
}

} // namespace ui::main
