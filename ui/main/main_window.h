#pragma once

#include <memory>

class QRect;
class QWidget;

namespace core::facade {
class Facades;
}

namespace ui {
struct Services;
}

namespace ui::common {
class DialogWidget;
class DialogPresenter;
class LayeredBackground;
class ModalDialogNotifier;
} // namespace ui::common

namespace ui::settings {
enum class ViewId : int;
}

namespace ui::main {

class MainWidget;

// The application's one top-level window: the main widget (page one of its page stack) under the layered
// background that in-window dialogs are shown on, the header row with the information panel, the menu bar, and
// the host of stand-alone dialogs. It is built hidden; showing it switches the engine's rendering on, hiding or
// closing it switches it off again. UI thread only.
class MainWindow
{
public:
    // The whole window around the engine root and the interface's shared objects. With a null root nothing is
    // reported to an engine.
    MainWindow(core::facade::Facades* core, Services const& services);
    ~MainWindow();

    MainWindow(MainWindow const&) = delete;
    MainWindow& operator=(MainWindow const&) = delete;

    // Only what dialogs need of the window: the layered background over an empty page and the stand-alone dialogs'
    // host, without header, menu bar, main widget or engine. Dialogs and their tests use it without linking the
    // layouts and the engine.
    static std::unique_ptr<MainWindow> createDialogHost();

    void show();
    void hide();
    bool isVisible() const;
    bool isMaximized() const;
    bool isMinimized() const;
    void showNormal();
    // Shows the window out of the minimised state and raises it with the topmost stand-alone dialog.
    void bringToFront();

    // Both return when the dialog has been closed: in a window of its own when the build asks for stand-alone
    // dialogs, else over the content.
    void showWidgetDialog(common::DialogWidget* dialog);
    // Always over the content.
    void showInLayeredBackground(common::DialogWidget* dialog);

    QRect geometry() const;
    void setGeometry(QRect const& geometry);
    // Deltas of the left, top, right and bottom edges, applied together at the next layout request; requests
    // made before it add up.
    void adjustGeometryLater(int left, int top, int right, int bottom);

    // Bring to front, then the settings page at the view (General without one).
    void showSettingsDialog();
    void showSettingsDialog(settings::ViewId view);
    // Only while the web client is signed out.
    void showLoginDialog(bool mandatory, bool autoLogin);
    void showSignUpDialog(bool mandatory, bool autoLogin);

    // Page one: null in a dialog host.
    MainWidget* widget() const;

    // The window's top-level widget, for parents, geometry and window state.
    QWidget* windowWidget() const;
    common::LayeredBackground* layeredBackground() const;
    common::DialogPresenter* dialogPresenter() const;
    // The modal runs of this window's dialogs (showWidgetDialog, showInLayeredBackground); the window's own menu bar
    // follows it. Lives as long as the window.
    common::ModalDialogNotifier* modalDialogs() const;

    class Host;
    class Impl;

private:
    // Takes the widget over; the tag keeps MainWindow(nullptr) meaning the whole window without an engine.
    struct Adopt
    {
    };
    MainWindow(Adopt, Host* host);

    Host* d;
};

// The window dialogs are shown over: the first main window made and not yet destroyed; null when there is none.
MainWindow* mainWindow();

} // namespace ui::main
