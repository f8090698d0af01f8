#pragma once

#include "ui/main/main_content.h"

#include <memory>

namespace core {
class Core;
}

namespace ui::main {

class LeftPanel;
class TabSelector;
class TopToolBar;

// The regular layout: the tab selector over the left panel beside a column of the top tool bar and the live view
// over the scenes panel. Showing a different scene for editing than the live one swaps the live preview for the
// box editor and brings the left panel to the Scenes tab. It keeps nothing of its own in its state object.
class RegularContentWidget : public IMainContent
{
public:
    RegularContentWidget(core::Core* core, QWidget* parent = nullptr);
    ~RegularContentWidget() override;

    // The left panel's Settings tab at the view.
    void openSettingsPage(ui::settings::ViewId view) override;
    void loadFromSettings() override;
    bool saveToSettings(bool full) override;
    // 1067 x 600 points.
    QSize startSize() const override;

    // The parts, for the window's other code and for tests.
    LeftPanel* leftPanel() const;
    TabSelector* tabSelector() const;
    TopToolBar* topToolBar() const;
    QWidget* liveRendererWidget() const;
    QWidget* editBoxRenderer() const;
    QWidget* scenesPanel() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::main
