#pragma once

#include "ui/main/main_content.h"
#include "ui/services.h"

namespace core::facade {
class Facades;
}
namespace ui::settings {
class Settings;
}

namespace ui {
struct Services;
}

namespace ui {
struct Services;
}

namespace ui::main {

class LeftPanel;
class MainWindow;
class TabSelector;
class TopToolBar;

// The two ways the window's content is laid out.
enum class ContentLayout
{
    // The tab selector over the left panel beside a column of the top tool bar and the live view over the scenes
    // panel. Showing a different scene for editing than the live one swaps the live preview for the box editor and
    // brings the left panel to the Scenes tab.
    regular,
    // One column of the top bar, the live view, the bottom bar with the video panel and the scenes panel; the
    // editing panels open in a floating tool window that follows the window's showing and hiding. The video panel
    // is left out when the build hides all of recording, snapshots and streaming. It has no settings page to open.
    lite,
};

// The window's content in one of its layouts: the live preview with the box editor in the one cell they share,
// the scenes panel below them behind a splitter, and the layout's own bars and panels around them. It follows the
// engine's live and preview scenes, the live view's renderer mode and resolution, and the theme. It keeps nothing of
// its own in its state object.
class ContentWidget : public IMainContent
{
    Q_OBJECT

public:
    // The services go to the parts: the interface's settings (which panels show, the split, the smaller minimum),
    // the shortcuts, the live preview's shutter sound player; the lite layout leaves its video panel out where the
    // hidden features hide all of its buttons (it keeps it without them). The window is the one the split grows or
    // shrinks. Nothing is owned. Without settings every panel shows, at the default split and minimum; without a
    // window no window changes its height.
    ContentWidget(ContentLayout layout, core::facade::Facades* core, Services const& services, MainWindow* window,
                  QWidget* parent = nullptr);
    ~ContentWidget() override;

    ContentLayout contentLayout() const;

    // The regular layout's left panel at the Settings tab's view; the lite layout has no settings page.
    void openSettingsPage(ui::settings::ViewId view) override;
    void loadFromSettings() override;
    bool saveToSettings(bool full) override;
    // The regular layout's is 1067 x 600 points; the lite one's is its design size over its minimum.
    QSize startSize() const override;

    // The parts, for the window's other code and for tests; a part the layout does not have is null.
    QWidget* liveRendererWidget() const;
    // The box editor: the regular layout's editor renderer, the lite layout's edit box.
    QWidget* editor() const;
    QWidget* scenesPanel() const;
    // The regular layout's.
    LeftPanel* leftPanel() const;
    TabSelector* tabSelector() const;
    TopToolBar* topToolBar() const;
    // The lite layout's; the video panel is also null when left out.
    QWidget* topBar() const;
    QWidget* bottomBar() const;
    QWidget* videoPanel() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    class RegularImpl;
    class LiteImpl;
    Impl* d;
};

} // namespace ui::main
