#include "ui/video/tool_bar/tool_bar_presenter.h"

#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "core/facade/preview.h"
#include "core/facade/scenes.h"
#include "ui/video/tool_bar/i_tool_bar_view.h"

#include <QObject>

#include <array>

namespace ui::video::tool_bar {

namespace {

using core::facade::DrawingTool;
using core::facade::LayerTool;
using core::facade::SelectedKind;

// The overlay kinds whose last object of the edited scene gives a tab its check mark.
struct MarkedKind
{
    SelectedKind kind;
    ToolId tool;
};

constexpr std::array<MarkedKind, 5> markedKinds{{
    {SelectedKind::Text, ToolId::Text},
    {SelectedKind::Time, ToolId::Time},
    {SelectedKind::Effects, ToolId::Effects},
    {SelectedKind::Drawing, ToolId::Draw},
    {SelectedKind::LowerThird, ToolId::Titles},
}};

ToolId toolOfObject(SelectedKind kind)
{
    for (MarkedKind const& marked : markedKinds) {
        if (marked.kind == kind)
            return marked.tool;
    }
    return ToolId::None;
}

} // namespace

class ToolBarPresenter::Impl : public QObject
{
public:
    Impl(IToolBarView* view, core::facade::Facades* core) : view(view), core(core)
    {
        if (!core)
            return;
        core::facade::Objects* const objects = &core->objects();
        // Queued: a tab's click makes the object and selects it while the click is still being handled; the slots
        // read the engine as it is when they run.
        connect(&core->layers(), &core::facade::Layers::editingObjectsChanged, this, &Impl::updateCurrentTool,
                Qt::QueuedConnection);
        connect(objects, &core::facade::Objects::selectionChanged, this, &Impl::onSelectionChanged,
                Qt::QueuedConnection);
        connect(objects, &core::facade::Objects::layerToolChanged, this, &Impl::updateCurrentTool,
                Qt::QueuedConnection);
        connect(&core->preview(), &core::facade::Preview::editedSceneChanged, this, &Impl::followPreviewBox,
                Qt::QueuedConnection);
        // A scene taken away or loaded anew: the edited scene is looked for again.
        connect(&core->scenes(), &core::facade::Scenes::removed, this, &Impl::followPreviewBox, Qt::QueuedConnection);
        connect(&core->scenes(), &core::facade::Scenes::reloaded, this, &Impl::followPreviewBox, Qt::QueuedConnection);
        connect(objects, &core::facade::Objects::sceneObjectsChanged, this, &Impl::onSceneObjectsChanged,
                Qt::QueuedConnection);
        connect(&core->layers(), &core::facade::Layers::selectionChanged, this, &Impl::onActiveLayerChanged,
                Qt::QueuedConnection);
        // The facade's reports of the overlays come queued already.
        connect(objects, &core::facade::Objects::objectVisibleChanged, this, &Impl::onObjectReport);
        connect(objects, &core::facade::Objects::objectOnChanged, this, &Impl::onObjectReport);
        connect(objects, &core::facade::Objects::effectsEnabledChanged, this, &Impl::onObjectReport);
        connect(&core->effects(), &core::facade::Effects::virtualBackgroundChanged, this,
                &Impl::onVirtualBackgroundChanged);
        followPreviewBox();
    }

    void activateTool(ToolId tool)
    {
        if (!core)
            return;
        core::facade::Objects& objects = core->objects();
        objects.setDrawingTool(DrawingTool::Off);
        switch (tool) {
        case ToolId::None:
            objects.setLayerTool(LayerTool::Settings);
            break;
        case ToolId::Draw:
            objects.createObject(SelectedKind::Drawing);
            break;
        case ToolId::Text:
            objects.createObject(SelectedKind::Text);
            break;
        case ToolId::Effects:
            objects.createObject(SelectedKind::Effects);
            break;
        case ToolId::Time:
            objects.createObject(SelectedKind::Time);
            break;
        case ToolId::Titles:
            objects.createObject(SelectedKind::LowerThird);
            break;
        case ToolId::VirtualBackground:
            objects.setLayerTool(LayerTool::VirtualBackground);
            break;
        }
    }

    void onSelectionChanged()
    {
        updateCurrentTool();
        onActiveLayerChanged();
    }

    // What is edited decides the selected tab: an overlay object of a tool's kind, else the virtual-background tool
    // of the selected layer, else none; nothing while nothing is edited.
    void updateCurrentTool()
    {
        if (!core)
            return;
        ToolId current = ToolId::None;
        if (core->layers().editingObjects()) {
            core::facade::Selection const selection = core->objects().selection();
            if (selection.objectId != 0)
                current = toolOfObject(selection.kind);
            if (current == ToolId::None && core->objects().layerTool() == LayerTool::VirtualBackground)
                current = ToolId::VirtualBackground;
        }
        view->setCurrentTool(current);
        view->setToolChecked(ToolId::VirtualBackground, backgroundEnabled());
        view->setToolEnabled(ToolId::VirtualBackground, true);
    }

    // The scene being edited, as the collection names it now; its marks are read afresh.
    void followPreviewBox()
    {
        int const sceneId = core->preview().editedScene();
        previewBox = core->preview().hasScene(sceneId) ? sceneId : -1;
        updateChecks();
        onActiveLayerChanged();
    }

    void onSceneObjectsChanged(int sceneId)
    {
        if (sceneId == previewBox)
            updateChecks();
    }

    // The last object of each kind is the one drawn on top, and the one its tab's mark shows.
    void updateChecks()
    {
        for (std::size_t i = 0; i < markedKinds.size(); ++i) {
            followed[i] = previewBox >= 0 ? core->objects().lastObject(previewBox, markedKinds[i].kind) : 0;
            view->setToolChecked(markedKinds[i].tool, isOn(i));
        }
    }

    // Whether the followed object of the kind shows: a text, a drawing or a title on the picture, a time with its
    // clock, timer or stopwatch on, an effect stack with an effect on.
    bool isOn(std::size_t index) const
    {
        int const objectId = followed[index];
        if (objectId == 0)
            return false;
        core::facade::Objects const& objects = core->objects();
        switch (markedKinds[index].kind) {
        case SelectedKind::Time:
            return objects.isObjectOn(objectId);
        case SelectedKind::Effects:
            return objects.anyEffectEnabled(objectId);
        default:
            return objects.isObjectVisible(objectId);
        }
    }

    // Any report about an overlay: the mark of the kind whose followed object it names is read again.
    void onObjectReport(int objectId)
    {
        if (objectId == 0)
            return;
        for (std::size_t i = 0; i < markedKinds.size(); ++i) {
            if (followed[i] == objectId)
                view->setToolChecked(markedKinds[i].tool, isOn(i));
        }
    }

    void onActiveLayerChanged()
    {
        if (!core)
            return;
        backgroundLayer = core->layers().selectedLayer();
        view->setToolChecked(ToolId::VirtualBackground, backgroundEnabled());
        view->setToolEnabled(ToolId::VirtualBackground, true);
    }

    void onVirtualBackgroundChanged(int layerId)
    {
        if (layerId != 0 && layerId == backgroundLayer) {
            view->setToolChecked(ToolId::VirtualBackground, backgroundEnabled());
            view->setToolEnabled(ToolId::VirtualBackground, true);
        }
    }

    bool backgroundEnabled() const
    {
        return backgroundLayer != 0 && core->effects().virtualBackground(backgroundLayer).enabled;
    }

    IToolBarView* const view;
    core::facade::Facades* const core;
    // The collection's ID of the scene being edited; -1 for none.
    int previewBox = -1;
    // The objects facade's IDs of the edited scene's last object of each marked kind, in the order of markedKinds;
    // 0 for none.
    std::array<int, markedKinds.size()> followed{};
    // The layers facade's ID of the selected layer whose virtual background the mark shows; 0 for none.
    int backgroundLayer = 0;
};

ToolBarPresenter::ToolBarPresenter(IToolBarView* view, core::facade::Facades* core)
    : d(std::make_unique<Impl>(view, core))
{}

ToolBarPresenter::~ToolBarPresenter() = default;

void ToolBarPresenter::activateTool(ToolId tool)
{
    d->activateTool(tool);
}

} // namespace ui::video::tool_bar
