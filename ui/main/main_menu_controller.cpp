/*
 * Turns a choice in the menu into a call on the engine, the settings, the main window or a web
 * page. For a showing, a new menu is built and its signals are bound to one helper object that
 * outlives the menu, so a command can run after the menu has closed. The helper looks up the
 * engine, the window and the import and export managers through the application when a command
 * runs, not when the menu is built. Layer commands start from the selected layer at that moment,
 * and project commands go through the export and import managers.
 */
#include "ui/main/main_menu_controller.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/projects.h"
#include "core/facade/scenes.h"
#include "libcore/misc/storage_location.h"
#include "libcore/misc/urls.h"
#include "ui/application.h"
#include "ui/dialogs/about/about_dialog.h"
#include "ui/dialogs/new_project_dialog.h"
#include "ui/im/im_window.h"
#include "ui/main/main_menu.h"
#include "ui/main/main_window.h"
#include "ui/project/export_manager.h"
#include "ui/project/import_manager.h"
#include "ui/project/project_cleaner.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/settings/settings.h"
#include "ui/settings/view_id.h"

#include <QDesktopServices>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QUrl>

#include <optional>

namespace ui::main {

namespace {

// A page whose site is not configured has an empty address: there is nothing to open then.
void openInBrowser(QString const& address)
{
    // Tolerant parsing lets Qt mend small slips in a configured address, such as a space that is
    // not escaped.
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

} // namespace

// Not a child of its owner: the owner deletes it in its destructor, and an object without a parent goes without
// telling anyone (no child-removed event through the application's event filters, which may be going too).
class MainMenuController::Impl : public QObject
{
public:
    Impl(MainMenuController* owner, Application* application, ui::settings::Settings* settings,
         ui::shortcuts::AppShortcutManager* shortcuts)
        : owner(owner), application(application), settings(settings), shortcuts(shortcuts)
    {}
    // The pointer reads null once the menu is gone, and deleting null does nothing, so a menu is
    // not deleted twice.
    ~Impl() override { delete menu.data(); }

    MainMenu* createMainMenu();
    void showSettings(int view);
    void showHideScenePanel();
    void showHideLayerPanel();
    void showHideSettingsPanel();
    void showHideVideoCallsPanel();
    void layerShowHide();
    void layerLockUnlock();
    void layerFlipHorizontal();
    void layerFlipVertical();
    void layerRotateLeft();
    void layerRotateRight();
    void layerBringToFront();
    void layerSendToBack();
    void layerFitToScreen();
    void createProject();
    void clearCurrentProject();
    void openProject();
    void saveProject();

    MainMenuController* owner;
    // May be null, so it is tested before the engine, the window or a manager is asked of it.
    Application* application;
    // May be null. Both the menu's titles and the panel toggles read from it, which keeps a title
    // and the effect of its entry in step.
    ui::settings::Settings* settings;
    ui::shortcuts::AppShortcutManager* shortcuts;
    // The menu being shown, null between showings. As a QPointer it also turns null by itself if
    // the menu is destroyed elsewhere.
    QPointer<MainMenu> menu;

private:
    // Null without the interface's settings.
    ui::settings::MainWidgetSettings* panels() const;
    // The command on the selected layer; nothing without an engine or a selection.
    void onSelectedLayer(bool (core::facade::Layers::*command)(int));
    core::facade::Layers* layers() const;
};

// Builds a menu with its signals connected; the menu gets no parent here, so the caller must see
// to its deletion. Each connection names this object as its context, so Qt drops the connections
// when either side is destroyed and no handler runs on a dead helper.
MainMenu* MainMenuController::Impl::createMainMenu()
{
    auto* const made = new MainMenu(settings, shortcuts);
    // The signal's number goes on as it came and becomes a settings view in showSettings().
    connect(made, &MainMenu::triggeredOpenSettings, this, [this](int view) { showSettings(view); });
    connect(made, &MainMenu::triggeredShowScenePanel, this, [this] { showHideScenePanel(); });
    connect(made, &MainMenu::triggeredShowLayerPanel, this, [this] { showHideLayerPanel(); });
    connect(made, &MainMenu::triggeredShowSettingsPanel, this, [this] { showHideSettingsPanel(); });
    connect(made, &MainMenu::triggeredShowVideoCallsPanel, this, [this] { showHideVideoCallsPanel(); });
    connect(made, &MainMenu::triggeredLayerShowHide, this, [this] { layerShowHide(); });
    connect(made, &MainMenu::triggeredLayerLockUnlock, this, [this] { layerLockUnlock(); });
    connect(made, &MainMenu::triggeredLayerFlipHorizontal, this, [this] { layerFlipHorizontal(); });
    connect(made, &MainMenu::triggeredLayerFlipVertical, this, [this] { layerFlipVertical(); });
    connect(made, &MainMenu::triggeredLayerRotateLeft, this, [this] { layerRotateLeft(); });
    connect(made, &MainMenu::triggeredLayerRotateRight, this, [this] { layerRotateRight(); });
    connect(made, &MainMenu::triggeredLayerBringToFront, this, [this] { layerBringToFront(); });
    connect(made, &MainMenu::triggeredLayerSendToBack, this, [this] { layerSendToBack(); });
    connect(made, &MainMenu::triggeredLayerFitToScreen, this, [this] { layerFitToScreen(); });
    // The address is asked for when the entry is chosen, so a menu already open uses the value of
    // that moment. The help handlers for web pages capture nothing, as they need no state of this
    // object.
    connect(made, &MainMenu::triggeredHelpCenter, this, [] { openInBrowser(core::misc::urls::helpCenter()); });
    connect(made, &MainMenu::triggeredHelpCommunityForum, this,
            [] { openInBrowser(core::misc::urls::helpCommunityForum()); });
    connect(made, &MainMenu::triggeredHelpVideoTutorials, this,
            [] { openInBrowser(core::misc::urls::helpVideoTutorial()); });
    // Goes straight to the window with a fixed view instead of through showSettings(), so this
    // handler makes no call of its own to bring the window to the front.
    connect(made, &MainMenu::triggeredHelpAccountSettings, this, [this] {
        if (MainWindow* const window = application ? application->window() : nullptr)
            window->showSettingsDialog(ui::settings::ViewId::account);
    });
    // Runs without an application too, and then hands the dialog a null engine.
    connect(made, &MainMenu::triggeredHelpAbout, this,
            [this] { dialogs::about::showAboutDialog(application ? application->core() : nullptr); });
    connect(made, &MainMenu::triggeredNewProject, this, [this] { createProject(); });
    connect(made, &MainMenu::triggeredOpenProject, this, [this] { openProject(); });
    connect(made, &MainMenu::triggeredSaveProject, this, [this] { saveProject(); });
    // No entry of this menu signs in or out: the login manager and the Account page do.
    return made;
}

// Asks what to do with the current project, then empties it at once or only after a successful
// export. Each early return leaves the project as it was.
void MainMenuController::Impl::createProject()
{
    core::facade::Facades* const facades = application ? application->core() : nullptr;
    // A project without a single source is new already.
    if (!facades || facades->projects().sourceCount() == 0)
        return;
    ui::dialogs::NewProjectDialog question;
    // Any outcome but 1 ends the command here, before the project is touched.
    if (question.showDialog(-1) != 1)
        return;
    // A result of 1 clears without exporting; any other result takes the export path below.
    if (question.newProjectResult() == 1) {
        clearCurrentProject();
        return;
    }
    // The application needs no test here: the engine was obtained through it above, so it is not
    // null.
    ui::project::ExportManager* const exporter = application->exportManager();
    if (!exporter)
        return;
    // Only a package written for good lets the old project go; a failed or cancelled export keeps it.
    bool saved = false;
    // Listens only while the export call below runs. One success is enough: reports of true and
    // then false still leave the flag true, while no report at all leaves it false and the project
    // is kept.
    QMetaObject::Connection const heard = connect(exporter, &ui::project::ExportManager::exported, this,
                                                  [&saved](bool succeeded) { saved = saved || succeeded; });
    exporter->exportProject();
    // The handler holds a reference to a local variable, so it must be cut off before this method
    // returns; a later export would otherwise write to a variable that no longer exists.
    disconnect(heard);
    if (saved)
        clearCurrentProject();
}

// Empties the project and then loads the default template, if one is set. Asks for the engine
// again rather than taking it from createProject(), so it can be called by itself.
void MainMenuController::Impl::clearCurrentProject()
{
    core::facade::Facades* const facades = application ? application->core() : nullptr;
    if (!facades)
        return;
    // Cleaning comes before the import; the other way round it would clean away what the template
    // had just brought in.
    ui::project::ProjectCleaner(facades).clean();
    QString const templatePath = core::misc::defaultTemplateNewProjectFilePath();
    if (!templatePath.isEmpty()) {
        if (ui::project::ImportManager* const importer = application->importManager())
            importer->importProject(templatePath, true);
    }
}

void MainMenuController::Impl::openProject()
{
    core::facade::Facades* const facades = application ? application->core() : nullptr;
    ui::project::ImportManager* const importer = application ? application->importManager() : nullptr;
    // Both are needed before anything changes, so the preview is not switched to the live scene
    // when no import can follow.
    if (!facades || !importer)
        return;
    // The live scene is the one edited while the new project comes in.
    facades->scenes().setPreview(facades->scenes().liveID());
    importer->importProject();
}

void MainMenuController::Impl::saveProject()
{
    if (ui::project::ExportManager* const exporter = application ? application->exportManager() : nullptr)
        exporter->exportProject();
}

// Serves both the menu's entry and the controller's public method. The number is cast without a
// range check, so callers must pass a value of ViewId.
void MainMenuController::Impl::showSettings(int view)
{
    MainWindow* const window = application ? application->window() : nullptr;
    if (!window)
        return;
    // Comes first so that a minimized or hidden window is back on screen before its settings open.
    window->bringToFront();
    window->showSettingsDialog(static_cast<ui::settings::ViewId>(view));
}

// The panel toggles write the opposite of the stored setting and touch no panel themselves: shown
// true becomes false, and the next choice makes it true again.
void MainMenuController::Impl::showHideScenePanel()
{
    if (ui::settings::MainWidgetSettings* const panels = this->panels())
        panels->setScenePanelShown(!panels->scenePanelShown());
}

void MainMenuController::Impl::showHideLayerPanel()
{
    if (ui::settings::MainWidgetSettings* const panels = this->panels())
        panels->setLayerPanelShown(!panels->layerPanelShown());
}

void MainMenuController::Impl::showHideSettingsPanel()
{
    if (ui::settings::MainWidgetSettings* const panels = this->panels())
        panels->setSettingsPanelShown(!panels->settingsPanelShown());
}

// The video calls live in the messaging window: the entry shows it (after the sign-in when needed). Called through
// its slot, so that the menu does not link the messaging widgets.
void MainMenuController::Impl::showHideVideoCallsPanel()
{
    // The slot is found by its name at run time, so renaming it would still compile but the entry
    // would stop working. The direct connection runs it before this call returns.
    if (ui::im::ImWindow* const messagingWindow = application ? application->imWindow() : nullptr)
        QMetaObject::invokeMethod(messagingWindow, "show", Qt::DirectConnection);
}

ui::settings::MainWidgetSettings* MainMenuController::Impl::panels() const
{
    return settings ? settings->mainWidgetSettings() : nullptr;
}

core::facade::Layers* MainMenuController::Impl::layers() const
{
    core::facade::Facades* const root = application ? application->core() : nullptr;
    return root ? &root->layers() : nullptr;
}

// Shared path of the commands that need only a layer's id. An id of 0 means no selection: with
// layer 7 selected, rotating left calls rotateLeft(7), and with 0 nothing is called. The command's
// bool result is dropped.
void MainMenuController::Impl::onSelectedLayer(bool (core::facade::Layers::*command)(int))
{
    if (core::facade::Layers* const facade = layers())
        if (int const layer = facade->selectedLayer())
            (facade->*command)(layer);
}

// Does not use onSelectedLayer(), because the new value depends on the layer's present state. A
// layer that is not hidden gets setHidden(id, true), a hidden one gets false.
void MainMenuController::Impl::layerShowHide()
{
    core::facade::Layers* const facade = layers();
    int const id = facade ? facade->selectedLayer() : 0;
    // Two cases end here without effect: an id of 0, for which the engine is not asked, and an id
    // for which it returns no layer.
    if (auto const layer = id ? facade->layer(id) : std::nullopt)
        facade->setHidden(id, !layer->hidden);
}

// Works as layerShowHide() does, on the lock: the state is read when the command runs, so repeated
// choices alternate.
void MainMenuController::Impl::layerLockUnlock()
{
    core::facade::Layers* const facade = layers();
    int const id = facade ? facade->selectedLayer() : 0;
    if (auto const layer = id ? facade->layer(id) : std::nullopt)
        facade->setLocked(id, !layer->locked);
}

void MainMenuController::Impl::layerFlipHorizontal()
{
    onSelectedLayer(&core::facade::Layers::flipHorizontal);
}

void MainMenuController::Impl::layerFlipVertical()
{
    onSelectedLayer(&core::facade::Layers::flipVertical);
}

void MainMenuController::Impl::layerRotateLeft()
{
    onSelectedLayer(&core::facade::Layers::rotateLeft);
}

void MainMenuController::Impl::layerRotateRight()
{
    onSelectedLayer(&core::facade::Layers::rotateRight);
}

void MainMenuController::Impl::layerBringToFront()
{
    onSelectedLayer(&core::facade::Layers::bringToFront);
}

void MainMenuController::Impl::layerSendToBack()
{
    onSelectedLayer(&core::facade::Layers::sendToBack);
}

void MainMenuController::Impl::layerFitToScreen()
{
    onSelectedLayer(&core::facade::Layers::fitToScreen);
}

MainMenuController::MainMenuController(Application* application, ui::settings::Settings* settings,
                                       ui::shortcuts::AppShortcutManager* shortcuts)
    : d(new Impl(this, application, settings, shortcuts))
{}

// Deleting the helper also deletes a menu it still holds and ends the connections made to it.
MainMenuController::~MainMenuController()
{
    delete d;
}

void MainMenuController::execWithOrigin(QPoint const& point, int offset)
{
    d->menu = d->createMainMenu();
    // A second guarded pointer, kept for the call below: the menu may be destroyed while it is
    // open, and this one then reads null instead of dangling.
    QPointer<MainMenu> const shown = d->menu;
    shown->execWithOrigin(point, offset);
    // The chosen entry's signal was posted before this deletion, so it still reaches a living menu.
    if (shown)
        shown->deleteLater();
    // Deferred deletion leaves the object alive until the event loop gets to it, so the field
    // would not turn null by itself yet.
    d->menu = nullptr;
}

void MainMenuController::showSettings(int view)
{
    d->showSettings(view);
}

} // namespace ui::main

#include "moc_main_menu_controller.cpp"
