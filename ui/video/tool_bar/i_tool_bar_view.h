#pragma once

#include "ui/video/tool_bar/tool_id.h"

namespace ui::video::tool_bar {

// What the presenter tells the strip. A tool without a tab is passed over by every call but setCurrentTool, for
// which it clears the selection.
class IToolBarView
{
public:
    virtual ~IToolBarView() = default;

    // Selects the tool's tab without reporting a change.
    virtual void setCurrentTool(ToolId tool) = 0;
    virtual void setToolChecked(ToolId tool, bool checked) = 0;
    virtual void setToolEnabled(ToolId tool, bool enabled) = 0;
};

} // namespace ui::video::tool_bar
