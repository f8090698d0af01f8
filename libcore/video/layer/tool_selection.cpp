#include "libcore/video/layer/tool_selection.h"

#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/virtual_background/virtual_background.h"

namespace core::video::layer {

namespace {

// The background tool picks key colours from a replaced background: it needs the layer's virtual background on,
// replacing through the chroma key, with the pipette active in the picker set-up.
bool canServeBackgroundTool(QSharedPointer<ILayer> const& layer)
{
    if (!layer)
        return false;
    virtual_background::VirtualBackground const* const background = layer->virtualBackground();
    chromakey::Chromakey const* const key = layer->chromakey();
    if (!background || !key || !background->isEnabled())
        return false;
    return background->mode() == virtual_background::Replace && background->isUseChromakey() &&
           key->isPipetteActivated() && key->setupMode() == chromakey::SetupMode::picker;
}

} // namespace

ToolSelection::ToolSelection(ObjectController* controller) : m_controller(controller)
{
    connect(m_controller, &ObjectController::selectionChanged, this, &ToolSelection::onSelectionChanged);
}

ToolSelection::~ToolSelection() = default;

void ToolSelection::selectTool(Tool tool)
{
    if (tool == m_tool)
        return;
    m_tool = tool;
    emit selectedToolChanged();
}

IToolSelection::Tool ToolSelection::selectedTool() const
{
    return m_tool;
}

void ToolSelection::onSelectionChanged()
{
    if (!m_controller->selectedObject()) {
        selectTool(LayerSettings);
        return;
    }
    if (m_tool == BackgroundTool && !canServeBackgroundTool(m_controller->selectedLayer()))
        selectTool(LayerSettings);
}

} // namespace core::video::layer

#include "moc_i_tool_selection.cpp"
#include "moc_tool_selection.cpp"
