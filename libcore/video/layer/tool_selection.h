#pragma once

#include "libcore/video/layer/i_tool_selection.h"

namespace core::video {
class ObjectController;
}

namespace core::video::layer {

// Follows the object controller: whenever the editing selection moves to something the background tool cannot
// serve, the layer settings come back. UI thread only.
class ToolSelection : public IToolSelection
{
    Q_OBJECT

public:
    // The controller is not owned and must outlive the selection.
    explicit ToolSelection(ObjectController* controller);
    ~ToolSelection() override;

    void selectTool(Tool tool) override;
    Tool selectedTool() const override;

public slots:
    void onSelectionChanged();

private:
    ObjectController* m_controller;
    Tool m_tool = LayerSettings;
};

} // namespace core::video::layer
