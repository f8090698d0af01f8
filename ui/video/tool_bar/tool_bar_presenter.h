#pragma once

#include "ui/video/tool_bar/tool_id.h"

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::video::tool_bar {

class IToolBarView;

// Binds the strip to the engine: a tool started from a tab makes its overlay object in the scene being edited (or
// picks the virtual-background tool of the selected layer), the selected tab follows what is edited, and the check
// marks follow the edited scene's last overlay of each kind and the selected layer's virtual background. Without
// facades (null) it drives nothing and leaves the view as it is.
class ToolBarPresenter
{
public:
    // The view is not owned and outlives the presenter.
    ToolBarPresenter(IToolBarView* view, core::facade::Facades* core);
    ~ToolBarPresenter();

    ToolBarPresenter(ToolBarPresenter const&) = delete;
    ToolBarPresenter& operator=(ToolBarPresenter const&) = delete;

    void activateTool(ToolId tool);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::video::tool_bar
