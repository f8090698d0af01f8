#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}
namespace core::feature {
class IUIFeatureManager;
}
namespace ui {
class Application;
}
namespace ui::common {
struct SVGRasterOptions;
}

namespace ui::main {

class InfoPanelView;

// The row of the program's own controls at the top of the main window: the logo that opens the main menu, the
// account button, the optional help button with its menu, the information panel, the optional product name and, at
// the right end, the Overlay Mode button, which asks for the compact mode (collapseButtonClicked) and is usable only
// where the application has Overlay Mode. It is always drawn in the built-in dark theme. The main window puts it
// in its layout; the window manager keeps the window's frame.
class WindowHeader : public QWidget
{
    Q_OBJECT

public:
    // The buttons and pictures the build's feature switches ask for. The help menu asks the engine's facades
    // whether the camera extension is enabled, when it opens; they outlive the header. Without facades (null) it
    // never offers the extension. The logo opens the application's main menu; without the application (null) it
    // opens nothing.
    WindowHeader(core::facade::Facades* core, QWidget* mainWindow, ui::Application* application);
    // The same under another feature configuration (a build with the help button, the lite layout's header).
    WindowHeader(core::facade::Facades* core, QWidget* mainWindow,
                 std::shared_ptr<core::feature::IUIFeatureManager const> features, ui::Application* application);
    ~WindowHeader() override;

    // Width -1, height 40 points.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    InfoPanelView* getInfoPanelView() const;
    // Below the help button; nothing without one. Returns when the menu has closed.
    void showHelpMenu();

signals:
    void collapseButtonClicked();
    void helpCenterButtonClicked();
    void helpDialogButtonClicked();
    void tutorialHelpButtonClicked();
    void installExtensionButtonClicked();
    void accountButtonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The tool tips and texts follow a language change.
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    Impl* d;
};

// Every icon of the header renders at twice its size first.
ui::common::SVGRasterOptions headerButtonSVGRasterOptions();

} // namespace ui::main
