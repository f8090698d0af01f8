#include "ui/main/main_menu.h"

#include "libcore/feature/config.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/controls/menu/text_action.h"
#include "ui/helpers/im_feature.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/settings/settings.h"
#include "ui/shortcuts/shortcut.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QPointer>
#include <QWidget>

namespace ui::main {

namespace {

QString translated(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

// The entry runs the command of the application shortcut: it shows the shortcut's sequence as it stands (the user
// may have changed it), and is marked as that command, as the layer's own menu marks its entries.
template <typename Menu>
QAction* addShortcutEntry(Menu* menu, ui::shortcuts::AppShortcutManager const* manager, QString const& text,
                          ui::shortcuts::AppShortcut shortcut)
{
    QAction* const entry = menu->addAction(text, manager ? manager->sequenceOfShortcut(shortcut) : QKeySequence());
    ui::shortcuts::markAsShortcutEntry(entry, shortcut);
    return entry;
}

core::feature::InterfaceLayoutType layoutOfThisBuild()
{
    return core::feature::manager()->uiFeatureManager()->interfaceLayoutType();
}

} // namespace

// Not a child of its owner: the owner deletes it in its destructor, and an object without a parent goes without
// telling anyone (no child-removed event through the application's event filters, which may be going too).
class MainMenu::Impl : public QObject
{
public:
    Impl(MainMenu* owner, core::feature::InterfaceLayoutType layout, ui::settings::MainWidgetSettings* panels,
         ui::shortcuts::AppShortcutManager* shortcuts);
    ~Impl() override;

    // The menu's window hears of a language change as every window does: every entry is then built anew.
    bool eventFilter(QObject* watched, QEvent* event) override;

    void updateMenu();
    void refreshShowScenePanelAction();
    void refreshShowLayerPanelAction();
    void refreshShowSettingsPanelAction();
    void refreshShowVideoCallsPanelAction();

    MainMenu* owner;
    // Null without the interface's settings, and once they are gone: a menu left for deletion after its showing may
    // still hear of a language change while the program goes.
    QPointer<ui::settings::MainWidgetSettings> const panels;
    // The key hints of the entries; none without it.
    QPointer<ui::shortcuts::AppShortcutManager> const shortcuts;
    QPointer<QAction> scenePanelAction;
    // This menu has no entries for these panels; the pointers stay null and their refreshes change nothing.
    QPointer<QAction> layerPanelAction;
    QPointer<QAction> settingsPanelAction;
    QPointer<QAction> videoCallsPanelAction;
    core::feature::InterfaceLayoutType layout;
    QPointer<QWidget> const window;

private:
    // The entry's signal comes later from the event loop, never inside the menu's own handling of the click. A
    // disabled entry signals nothing, also when triggered from code, which QAction allows.
    template <typename Signal> void forward(QAction* action, Signal signal)
    {
        QObject::connect(
            action, &QAction::triggered, owner,
            // The entry may be gone by then, when a language change rebuilt the menu; it was chosen all the same.
            [owner = owner, signal, entry = QPointer<QAction>(action)] {
                if (!entry || entry->isEnabled())
                    (owner->*signal)();
            },
            Qt::QueuedConnection);
    }
};

MainMenu::Impl::Impl(MainMenu* owner, core::feature::InterfaceLayoutType layout,
                     ui::settings::MainWidgetSettings* panels, ui::shortcuts::AppShortcutManager* shortcuts)
    : owner(owner), panels(panels), shortcuts(shortcuts), layout(layout), window(owner->qMenu())
{
    if (window)
        window->installEventFilter(this);
    if (!panels)
        return;
    connect(panels, &ui::settings::MainWidgetSettings::scenePanelShownChanged, this,
            [this] { refreshShowScenePanelAction(); });
    connect(panels, &ui::settings::MainWidgetSettings::layerPanelShownChanged, this,
            [this] { refreshShowLayerPanelAction(); });
    connect(panels, &ui::settings::MainWidgetSettings::settingsPanelShownChanged, this,
            [this] { refreshShowSettingsPanelAction(); });
    connect(panels, &ui::settings::MainWidgetSettings::videoCallsPanelShownChanged, this,
            [this] { refreshShowVideoCallsPanelAction(); });
}

MainMenu::Impl::~Impl()
{
    if (window)
        window->removeEventFilter(this);
}

bool MainMenu::Impl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window && event->type() == QEvent::LanguageChange)
        updateMenu();
    return false;
}

void MainMenu::Impl::updateMenu()
{
    owner->clear();
    scenePanelAction = nullptr;

    Menu* const file = owner->addMenu(translated("Mix", "File"));
    // No key hint: Ctrl+N is the hot key that adds a layer, and no key opens a project in this build.
    QAction* const newProject = file->addAction(translated("MainMenu", "New Project"));
    forward(newProject, &MainMenu::triggeredNewProject);
    file->addSeparator();
    QAction* const saveProject = file->addAction(translated("MainMenu", "Save Project As File"));
    forward(saveProject, &MainMenu::triggeredSaveProject);
    QAction* const openProject = file->addAction(translated("MainMenu", "Open File"));
    forward(openProject, &MainMenu::triggeredOpenProject);

    Menu* const view = owner->addMenu(translated("MainMenu", "View"));
    scenePanelAction = view->addAction(QString());
    forward(scenePanelAction.data(), &MainMenu::triggeredShowScenePanel);
    refreshShowScenePanelAction();
    // The messaging window, where the user chats with contacts and calls them.
    if (ui::misc::isIMFeatureEnabled())
        forward(view->addAction(translated("MainMenu", "Video Calls")), &MainMenu::triggeredShowVideoCallsPanel);

    Menu* const layer = owner->addMenu(translated("MainMenu", "Layer"));
    if (layout == core::feature::InterfaceLayoutType::Regular)
        forward(layer->addAction(translated("MainMenu", "Show/Hide"), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_H)),
                &MainMenu::triggeredLayerShowHide);
    using ui::shortcuts::AppShortcut;
    forward(addShortcutEntry(layer, shortcuts.data(), translated("MainMenu", "Lock/Unlock"),
                             AppShortcut::lock_unlock_layer),
            &MainMenu::triggeredLayerLockUnlock);
    layer->addSeparator();
    forward(layer->addAction(translated("MainMenu", "Flip Horizontally"), QKeySequence(Qt::SHIFT + Qt::Key_H)),
            &MainMenu::triggeredLayerFlipHorizontal);
    forward(layer->addAction(translated("MainMenu", "Flip Vertically"), QKeySequence(Qt::SHIFT + Qt::Key_V)),
            &MainMenu::triggeredLayerFlipVertical);
    layer->addSeparator();
    forward(layer->addAction(translated("MainMenu", "Rotate Counter-Clockwise")), &MainMenu::triggeredLayerRotateLeft);
    forward(layer->addAction(translated("MainMenu", "Rotate Clockwise")), &MainMenu::triggeredLayerRotateRight);
    layer->addSeparator();
    forward(addShortcutEntry(layer, shortcuts.data(), translated("SourceMenu", "Bring to front"),
                             AppShortcut::bring_layer_to_front),
            &MainMenu::triggeredLayerBringToFront);
    forward(addShortcutEntry(layer, shortcuts.data(), translated("SourceMenu", "Send to back"),
                             AppShortcut::send_layer_to_back),
            &MainMenu::triggeredLayerSendToBack);
    layer->addSeparator();
    forward(addShortcutEntry(layer, shortcuts.data(), translated("SourceMenu", "Fit to screen"),
                             AppShortcut::fit_layer_to_screen),
            &MainMenu::triggeredLayerFitToScreen);

    owner->addSeparator();
    // The entry is not checkable, so the view passed on is always 0, the general one.
    QObject::connect(
        owner->addAction(translated("Mix", "Settings")), &QAction::triggered, owner,
        [owner = owner](bool checked) { emit owner->triggeredOpenSettings(checked ? 1 : 0); }, Qt::QueuedConnection);
    owner->addSeparator();

    Menu* const help = owner->addMenu(translated("MainMenu", "Help"));
    forward(help->addAction(translated("SettingsDialog", "Help Center")), &MainMenu::triggeredHelpCenter);
    forward(help->addAction(translated("MainMenu", "Community Forum")), &MainMenu::triggeredHelpCommunityForum);
    forward(help->addAction(translated("MainMenu", "Video Tutorials")), &MainMenu::triggeredHelpVideoTutorials);
    help->addSeparator();
    forward(help->addAction(translated("SettingsDialog", "About Vezmora")), &MainMenu::triggeredHelpAbout);
}

void MainMenu::Impl::refreshShowScenePanelAction()
{
    if (!scenePanelAction)
        return;
    bool const shown = !panels || panels->scenePanelShown();
    scenePanelAction->setText(shown ? translated("MainMenu", "Hide Presets Panel")
                                    : translated("MainMenu", "Show Presets Panel"));
}

void MainMenu::Impl::refreshShowLayerPanelAction()
{
    if (!layerPanelAction)
        return;
    bool const shown = !panels || panels->layerPanelShown();
    layerPanelAction->setText(shown ? translated("MainMenu", "Hide Layer Panel")
                                    : translated("MainMenu", "Show Layer Panel"));
}

void MainMenu::Impl::refreshShowSettingsPanelAction()
{
    if (!settingsPanelAction)
        return;
    bool const shown = !panels || panels->settingsPanelShown();
    settingsPanelAction->setText(shown ? translated("MainMenu", "Hide Settings Panel")
                                       : translated("MainMenu", "Show Settings Panel"));
}

void MainMenu::Impl::refreshShowVideoCallsPanelAction()
{
    if (!videoCallsPanelAction)
        return;
    bool const shown = !panels || panels->videoCallsPanelShown();
    videoCallsPanelAction->setText(shown ? translated("MainMenu", "Hide Video Calls Panel")
                                         : translated("MainMenu", "Show Video Calls Panel"));
}

MainMenu::MainMenu(ui::settings::Settings* settings, ui::shortcuts::AppShortcutManager* shortcuts)
    : MainMenu(layoutOfThisBuild(), settings, shortcuts)
{}

MainMenu::MainMenu(core::feature::InterfaceLayoutType layout, ui::settings::Settings* settings,
                   ui::shortcuts::AppShortcutManager* shortcuts)
    : Menu(nullptr), d(new Impl(this, layout, settings ? settings->mainWidgetSettings() : nullptr, shortcuts))
{
    d->updateMenu();
}

MainMenu::~MainMenu()
{
    delete d;
}

} // namespace ui::main

#include "moc_main_menu.cpp"
