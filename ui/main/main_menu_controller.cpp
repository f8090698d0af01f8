#include "ui/main/main_menu_controller.h"

#include "core/core/core.h"
#include "core/facade/facades.h"
#include "libcore/misc/urls.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/object_controller.h"
#include "ui/application.h"
#include "ui/dialogs/about/about_dialog.h"
#include "ui/main/main_menu.h"
#include "ui/main/main_window.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/settings/settings.h"
#include "ui/settings/view_id.h"

#include <QDesktopServices>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QUrl>

namespace ui::main {

namespace {

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;

// A page whose site is not configured has an empty address: there is nothing to open then.
void openInBrowser(QString const& address)
{
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

core::video::Rotation turned(core::video::Rotation rotation, int quarters)
{
    return core::video::sum(rotation, static_cast<core::video::Rotation>(quarters));
}

} // namespace

// Not a child of its owner: the owner deletes it in its destructor, and an object without a parent goes without
// telling anyone (no child-removed event through the application's event filters, which may be going too).
class MainMenuController::Impl : public QObject
{
public:
    Impl(MainMenuController* owner, Application* application) : owner(owner), application(application) {}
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

    MainMenuController* owner;
    Application* application;
    QPointer<MainMenu> menu;

private:
    core::video::ObjectController* objects() const;
    LayerPtr selectedLayer() const;
    void changeTransform(void (*change)(core::video::LayerTransform&));
};

MainMenu* MainMenuController::Impl::createMainMenu()
{
    auto* const made = new MainMenu();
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
    connect(made, &MainMenu::triggeredHelpCenter, this, [] { openInBrowser(core::misc::urls::helpCenter()); });
    connect(made, &MainMenu::triggeredHelpCommunityForum, this,
            [] { openInBrowser(core::misc::urls::helpCommunityForum()); });
    connect(made, &MainMenu::triggeredHelpVideoTutorials, this,
            [] { openInBrowser(core::misc::urls::helpVideoTutorial()); });
    connect(made, &MainMenu::triggeredHelpAccountSettings, this, [this] {
        if (MainWindow* const window = application ? application->window() : nullptr)
            window->showSettingsDialog(settings::ViewId::account);
    });
    connect(made, &MainMenu::triggeredHelpAbout, this, [] { dialogs::about::showAboutDialog(); });
    // New project and opening and saving project files need the project import and export windows, which this
    // build does not have: the menu shows those entries disabled and nothing is connected to them. Signing in and
    // out needs the login manager, also still to come; no entry of this menu asks for it.
    return made;
}

void MainMenuController::Impl::showSettings(int view)
{
    MainWindow* const window = application ? application->window() : nullptr;
    if (!window)
        return;
    window->bringToFront();
    window->showSettingsDialog(static_cast<settings::ViewId>(view));
}

void MainMenuController::Impl::showHideScenePanel()
{
    settings::MainWidgetSettings* const panels = settings::uiSettings()->mainWidgetSettings();
    panels->setScenePanelShown(!panels->scenePanelShown());
}

void MainMenuController::Impl::showHideLayerPanel()
{
    settings::MainWidgetSettings* const panels = settings::uiSettings()->mainWidgetSettings();
    panels->setLayerPanelShown(!panels->layerPanelShown());
}

void MainMenuController::Impl::showHideSettingsPanel()
{
    settings::MainWidgetSettings* const panels = settings::uiSettings()->mainWidgetSettings();
    panels->setSettingsPanelShown(!panels->settingsPanelShown());
}

void MainMenuController::Impl::showHideVideoCallsPanel()
{
    settings::MainWidgetSettings* const panels = settings::uiSettings()->mainWidgetSettings();
    panels->setVideoCallsPanelShown(!panels->videoCallsPanelShown());
}

core::video::ObjectController* MainMenuController::Impl::objects() const
{
    core::facade::Facades* const root = application ? application->core() : nullptr;
    core::video::ICore* const video = root ? root->videoCore() : nullptr;
    core::video::box::ICollection* const boxes = video ? video->boxCollection() : nullptr;
    return boxes ? boxes->objectController() : nullptr;
}

LayerPtr MainMenuController::Impl::selectedLayer() const
{
    core::video::ObjectController* const controller = objects();
    return controller ? controller->selectedLayer() : LayerPtr();
}

void MainMenuController::Impl::changeTransform(void (*change)(core::video::LayerTransform&))
{
    LayerPtr const layer = selectedLayer();
    if (!layer)
        return;
    core::video::LayerTransform transform = layer->layerTransform();
    change(transform);
    layer->setLayerTransform(transform);
}

void MainMenuController::Impl::layerShowHide()
{
    if (LayerPtr const layer = selectedLayer())
        layer->setHidden(!layer->isHidden());
}

void MainMenuController::Impl::layerLockUnlock()
{
    if (LayerPtr const layer = selectedLayer())
        layer->setLock(!layer->isLocked());
}

void MainMenuController::Impl::layerFlipHorizontal()
{
    changeTransform([](core::video::LayerTransform& t) { t.flipHorizontal = !t.flipHorizontal; });
}

void MainMenuController::Impl::layerFlipVertical()
{
    changeTransform([](core::video::LayerTransform& t) { t.flipVertical = !t.flipVertical; });
}

void MainMenuController::Impl::layerRotateLeft()
{
    // Three clockwise quarter turns are one counter-clockwise.
    changeTransform([](core::video::LayerTransform& t) { t.rotation = turned(t.rotation, 3); });
}

void MainMenuController::Impl::layerRotateRight()
{
    changeTransform([](core::video::LayerTransform& t) { t.rotation = turned(t.rotation, 1); });
}

void MainMenuController::Impl::layerBringToFront()
{
    core::video::ObjectController* const controller = objects();
    core::video::box::IBox* const box = controller ? controller->selectedBox() : nullptr;
    LayerPtr const layer = controller ? controller->selectedLayer() : LayerPtr();
    if (!box || !layer)
        return;
    // The box keeps the layers it is not given after the given ones, and draws the first lowest.
    QList<LayerPtr> order = box->layers();
    if (!order.removeOne(layer))
        return;
    box->setLayersOrder(order);
}

void MainMenuController::Impl::layerSendToBack()
{
    core::video::ObjectController* const controller = objects();
    core::video::box::IBox* const box = controller ? controller->selectedBox() : nullptr;
    LayerPtr const layer = controller ? controller->selectedLayer() : LayerPtr();
    if (!box || !layer)
        return;
    box->setLayersOrder({layer});
}

void MainMenuController::Impl::layerFitToScreen()
{
    if (LayerPtr const layer = selectedLayer())
        layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
}

MainMenuController::MainMenuController(Application* application) : d(new Impl(this, application)) {}

MainMenuController::~MainMenuController()
{
    delete d;
}

void MainMenuController::execWithOrigin(QPoint const& point, int offset)
{
    d->menu = d->createMainMenu();
    QPointer<MainMenu> const shown = d->menu;
    shown->execWithOrigin(point, offset);
    // The chosen entry's signal was posted before this deletion, so it still reaches a living menu.
    if (shown)
        shown->deleteLater();
    d->menu = nullptr;
}

void MainMenuController::showSettings(int view)
{
    d->showSettings(view);
}

} // namespace ui::main

#include "moc_main_menu_controller.cpp"
