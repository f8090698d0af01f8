#pragma once

#include "ui/services.h"

#include <QWidget>

namespace core::facade {
class Facades;
}

namespace ui::video {

// The tools of the scene being edited, one tab each. 0 means no tab; 6 is not used by the bar.
enum ToolBarButtonId : int
{
    ToolBarButtonNone = 0,
    ToolBarButtonMainMenu = 1,
    ToolBarButtonCursor = 2,
    ToolBarButtonDraw = 3,
    ToolBarButtonText = 4,
    ToolBarButtonEffects = 5,
    ToolBarButtonUnused = 6,
    ToolBarButtonTime = 7,
    ToolBarButtonTitles = 8,
    ToolBarButtonVirtualBackground = 9,
};

// The strip of tool tabs the lite layout puts above the live picture: the main menu, the overlay tools of the
// previewed scene, the balloons that transform, zoom and recolour the selected layer, the quality item and the
// full-screen button. Choosing a tab creates or selects that kind of overlay object in the previewed scene; the
// selected tab and the tabs' check marks follow the engine.
class TopBar : public QWidget
{
    Q_OBJECT

public:
    // No parent: the host puts the bar into its layout. Of the services the bar uses the hidden features (without
    // them those of the build's feature switches) and the application: its main menu behind the main-menu tab,
    // the full-screen dialog and the main window's video settings. Without it (null) those open nothing.
    TopBar(core::facade::Facades* core, Services const& services);
    ~TopBar() override;

    // Selects the tab as if it had been clicked; 0 deselects every tab, an id without a tab selects nothing.
    void activateToolButton(ToolBarButtonId id);
    // The id of the selected tab, 0 when none is.
    ToolBarButtonId activatedToolButton() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::video
