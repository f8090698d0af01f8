#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "core/facade/service.h"
#include "core/facade/settings.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "libcore/metrics/action.h"
#include "libcore/misc/urls.h"
#include "ui/application.h"
#include "ui/common/app_settings/app_settings_object.h"
#include "ui/common/color_table.h"
#include "ui/common/contrast.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/dialogs/introduction_to_use/dialog.h"
#include "ui/dialogs/login/login_dialog.h"
#include "ui/dialogs/message_dialogs.h"
#include "ui/dialogs/sign_up/dialog.h"
#include "ui/dialogs/video_overlay/overlay.h"
#include "ui/main/info_panel_presenter.h"
#include "ui/main/info_panel_view.h"
#include "ui/main/main_content.h"
#include "ui/main/main_widget.h"
#include "ui/main/main_window.h"
#include "ui/main/main_window_host.h"
#include "ui/main/menu_bar.h"
#include "ui/main/window_header.h"
#include "ui/main/window_placement.h"
#include "ui/profile/main_widget.h"
#include "ui/services.h"
#include "ui/settings/view_id.h"
#include "ui/shortcuts/shortcut.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QIcon>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QSharedPointer>
#include <QStackedWidget>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <set>
#include <utility>

namespace ui::main {

namespace {

QString const geometryKey = QStringLiteral("ui/main_window/geometry");
QString const mainWidgetField = QStringLiteral("main_widget");
QString const infoPanelField = QStringLiteral("info_panel_visibility");

void openPage(QString const& address)
{
    QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

} // namespace

// The whole window: the host with the menu bar and the header row above the pages, the main widget and the profile
// view as the pages, the information panel's presenter, the quit shortcut, and the state kept between runs.
class MainWindow::Impl : public MainWindow::Host, public common::AppSettingsObject
{
public:
    Impl(MainWindow* owner, core::facade::Facades* core, Services const& services)
        : Host(owner), core(core), services(services)
    {
        // Parts made below reach the window through mainWindow() already.
        owner->d = this;
        // The program's own mark, not the desktop's generic one, in the task bar and the window switcher.
        if (core::feature::FeatureManager* const features = core::feature::manager())
            setWindowIcon(QIcon(features->uiFeatureManager()->applicationIconPath()));
        createMenuBar();
        createWindowHeader();

        profileWidget = new ui::profile::MainWidget;
        mainWidget = new MainWidget(core, owner, services, nullptr);
        pages()->addWidget(mainWidget);
        pages()->addWidget(profileWidget);
        pages()->setCurrentIndex(0);

        restoreWindowGeometry();

        auto* const quit = new shortcuts::Shortcut(services.shortcuts, shortcuts::AppShortcut::quit_from_vezmora, 0);
        quit->setParent(this);
        if (services.application)
            connect(quit, &shortcuts::Shortcut::triggered, services.application, &ui::Application::exit);

        qRegisterMetaType<Qt::ApplicationState>("Qt::ApplicationState");
        connect(qApp, &QGuiApplication::applicationStateChanged, this, &Impl::onApplicationStateChanged,
                Qt::QueuedConnection);
        if (core) {
            connect(&core->outputs(), &core::facade::Outputs::cameraExtensionInstalling, this,
                    &Impl::showActivateInvitationDialog);
            connect(&core->outputs(), &core::facade::Outputs::cameraContested, this, &Impl::showCameraContested);
        }
        if (common::theme::ThemeManager* const themes = common::themeManager())
            connect(themes, &common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme, Qt::QueuedConnection);
        updateTheme();
    }

    ~Impl() override
    {
        // The presenter's last report may still be queued (a click just before the program quits); the choice the
        // user made is kept all the same.
        if (infoPanelPresenter) {
            onChangedInfoPanelVisibility();
            infoPanelPresenter->clearBeforeDestroy();
        }
        QSettings().setValue(geometryKey, saveGeometry());
        // The widget base hides a shown window only after this part is gone, when no hide event reaches it any
        // more: the engine learns here that the window no longer needs its frames.
        if (core && isVisible())
            core->onMainWindowHidden();
        delete menuBar;
        menuBar = nullptr;
        delete header;
        header = nullptr;
        // Records the last foreground or background period.
        stateAction.reset();
        infoPanelPresenter.reset();
    }

    MainWidget* widgetPage() const override { return mainWidget; }

    void showSettingsDialog(settings::ViewId view) override
    {
        bringToFront();
        if (mainWidget)
            mainWidget->openSettingsPage(view);
    }

    void showLoginDialog(bool mandatory, bool autoLogin) override
    {
        if (!isSignedOut())
            return;
        // The dialog is shown over the window's content: a hidden window would hold an unseen modal dialog.
        bringToFront();
        dialogs::LoginDialog dialog(&core->service(), services, autoLogin);
        dialog.setMandatory(mandatory);
        // "Create one now!" closes the dialog first; the sign-up dialog then opens with the same flags.
        connect(&dialog, &dialogs::LoginDialog::showSignUp, this,
                [this, mandatory, autoLogin] { showSignUpDialog(mandatory, autoLogin); });
        dialog.showDialog(-1);
    }

    void showSignUpDialog(bool mandatory, bool autoLogin) override
    {
        if (!isSignedOut())
            return;
        // The second flag offers going on without an account ("Continue as a Guest").
        dialogs::sign_up::Dialog dialog(&core->service(), autoLogin, services);
        dialog.setMandatory(mandatory);
        // "Log in" closes the sign-up dialog first; the login dialog opens once its modal wait has ended.
        connect(&dialog, &dialogs::sign_up::Dialog::showLogin, this, [this, mandatory, autoLogin] {
            QMetaObject::invokeMethod(
                this, [this, mandatory, autoLogin] { showLoginDialog(mandatory, autoLogin); }, Qt::QueuedConnection);
        });
        dialog.showDialog(-1);
    }

    void loadFromSettings() override
    {
        if (mainWidget)
            mainWidget->load(getObjectID(mainWidgetField));
        if (getValue(infoPanelField, false).toBool() && header)
            if (IInfoPanelView* const view = header->getInfoPanelView())
                emit view->clicked();
    }

    bool saveToSettings(bool full) override
    {
        bool const widgetSaved = mainWidget && mainWidget->save(full);
        bool const linked = mainWidget && setObjectID(mainWidgetField, mainWidget->ID(), false);
        bool const panelStored = setValue(infoPanelField, infoPanelVisible());
        return widgetSaved && linked && panelStored;
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Closing only hides the window; the program goes on, in Overlay Mode where the user asked for it.
        Host::closeEvent(event);
        if (event->isAccepted() && !QCoreApplication::closingDown() && overlayWhenHidden())
            showOverlay();
    }

    void showEvent(QShowEvent* event) override
    {
        Host::showEvent(event);
        watchPlacement();
        // The window manager frames the window as it maps it: once the window is exposed its frame is known and the
        // whole window is brought within the screen.
        placingOnExpose = true;
        if (core)
            core->onMainWindowShown();
        stateAction.reset(new core::metrics::Action(
            QStringLiteral("Foreground"), core::metrics::ActionTrackingType::Duration, QStringLiteral("mainWindow")));
        updateTheme();
    }

    void hideEvent(QHideEvent* event) override
    {
        Host::hideEvent(event);
        if (core)
            core->onMainWindowHidden();
        if (overlayWhenHidden())
            showOverlay();
        stateAction.reset(new core::metrics::Action(
            QStringLiteral("Background"), core::metrics::ActionTrackingType::Duration, QStringLiteral("mainWindow")));
    }

    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange && menuBar)
            menuBar->retranslateUI();
        Host::changeEvent(event);
    }

private:
    bool isSignedOut() const
    {
        return core && core->service().accountStatus() == core::facade::AccountStatus::SignedOut;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == windowHandle() && event->type() == QEvent::Expose && placingOnExpose &&
            windowHandle()->isExposed()) {
            placingOnExpose = false;
            keepWithinScreen();
        }
        return Host::eventFilter(watched, event);
    }

    bool infoPanelVisible() const { return infoPanelPresenter && infoPanelPresenter->isInfoPanelVisible(); }

    void createMenuBar()
    {
        menuBar = new MenuBar(core, modalDialogs());
        connect(menuBar, &MenuBar::needToShowSettings, this, [this] { showSettingsDialog(settings::ViewId::general); });
        connect(menuBar, &MenuBar::needToShowAccount, this, [this] { showSettingsDialog(settings::ViewId::account); });
        // The window's top row; Qt hands it to the desktop's global menu where there is one.
        column()->setMenuBar(menuBar->nativeBar());
    }

    void createWindowHeader()
    {
        header = new WindowHeader(core, this, services.application);
        column()->insertWidget(0, header);
        connect(header, &WindowHeader::collapseButtonClicked, this, &Impl::onCollapseButtonClicked);
        connect(header, &WindowHeader::helpCenterButtonClicked, this, &Impl::onHelpCenterButtonClicked,
                Qt::QueuedConnection);
        connect(header, &WindowHeader::helpDialogButtonClicked, this, &Impl::onHelpDialogButtonClicked,
                Qt::QueuedConnection);
        connect(header, &WindowHeader::tutorialHelpButtonClicked, this, &Impl::onTutorialHelpButtonClicked,
                Qt::QueuedConnection);
        connect(header, &WindowHeader::installExtensionButtonClicked, this, &Impl::onInstallExtensionButtonClicked,
                Qt::QueuedConnection);
        connect(header, &WindowHeader::accountButtonClicked, this, &Impl::onAccountButtonClicked, Qt::QueuedConnection);

        auto* const presenter = new InfoPanelPresenter(header->getInfoPanelView(), core, nullptr);
        try {
            infoPanelPresenter.reset(presenter, [](InfoPanelPresenter* p) { p->deleteLater(); });
        } catch (...) {
            presenter->deleteLater();
            throw;
        }
        connect(presenter, &InfoPanelPresenter::changedInfoPanelVisibility, this, &Impl::onChangedInfoPanelVisibility,
                Qt::QueuedConnection);
    }

    // A stored geometry that Qt cannot use (missing, damaged, of another format) gives way to the start size, centred
    // on the screen the window opens on, the one under the pointer. Qt takes any bytes behind its format's mark, so a
    // damaged value may also restore a window smaller than its minimum, which is no geometry the user can have left
    // it at. A restored window larger than its screen's available area (left on a larger screen, or at another
    // scale) shrinks to fit it.
    void restoreWindowGeometry()
    {
        QByteArray const stored = QSettings().value(geometryKey).toByteArray();
        if (restoreGeometry(stored) && isUsableGeometry(QWidget::geometry())) {
            if (!isMaximized() && !isFullScreen())
                setGeometry(window_placement::fitInto(QWidget::geometry(), QMargins(), minimumSizeHint(),
                                                      availableAreaAround(QWidget::geometry().center())));
            return;
        }
        // The size the content was designed at, with the rows above it, where the screen has the room.
        QSize designed = minimumSizeHint();
        IMainContent const* const content = mainWidget ? mainWidget->content() : nullptr;
        if (content && content->startSize().isValid())
            designed = designed.expandedTo(content->startSize() +
                                           QSize(0, minimumSizeHint().height() - pages()->minimumSizeHint().height()));
        setGeometry(
            window_placement::centredIn(designed, QMargins(), minimumSizeHint(), availableAreaAround(QCursor::pos())));
    }

    // The available area (without panels and docks) of the screen at the point, or of the primary screen.
    static QRect availableAreaAround(QPoint const& point)
    {
        QScreen* screen = QGuiApplication::screenAt(point);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    }

    // The whole window, its frame included, within the available area of its screen; a maximised, full-screen or
    // minimised window is the window manager's to place.
    void keepWithinScreen()
    {
        QWindow* const handle = windowHandle();
        if (!handle || !isVisible() ||
            (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
            return;
        QRect const inside = QWidget::geometry();
        QScreen* screen = QGuiApplication::screenAt(frameGeometry().center());
        if (!screen)
            screen = handle->screen();
        if (!screen)
            return;
        QRect const placed =
            window_placement::fitInto(inside, handle->frameMargins(), minimumSizeHint(), screen->availableGeometry());
        if (placed != inside)
            setGeometry(placed);
    }

    // The native window exists once the window is first shown: from then on its exposure and the available area
    // of the screen it is on (a panel that appears, a smaller resolution, another screen) bring it back within
    // the screen.
    void watchPlacement()
    {
        QWindow* const handle = windowHandle();
        if (!handle || watchedHandle == handle)
            return;
        watchedHandle = handle;
        handle->installEventFilter(this);
        connect(handle, &QWindow::screenChanged, this, &Impl::followScreen);
        followScreen(handle->screen());
    }

    void followScreen(QScreen* screen)
    {
        disconnect(screenConnection);
        if (screen)
            screenConnection =
                connect(screen, &QScreen::availableGeometryChanged, this, [this] { keepWithinScreen(); });
    }

    bool isUsableGeometry(QRect const& geometry) const
    {
        QSize const minimum = minimumSizeHint();
        return geometry.width() >= minimum.width() && geometry.height() >= minimum.height();
    }

    void onApplicationStateChanged(Qt::ApplicationState state)
    {
        if (state != Qt::ApplicationActive)
            return;
        for (QWindow const* const window : QGuiApplication::topLevelWindows())
            if (window->isVisible())
                return;
        bringToFront();
    }

    void showActivateInvitationDialog() { ui::dialogs::misc::showExtensionDriverError(); }

    // Once per program and outcome in a run, and never a second notice over the first: a program that asks for
    // the camera again and again must not bury the window in dialogs.
    void showCameraContested(int pid, QString const& executable, bool cutOff)
    {
        if (cameraNoticeShown || !cameraNotices.insert({executable, cutOff}).second)
            return;
        cameraNoticeShown = true;
        ui::dialogs::misc::showCameraContested(pid, executable, cutOff);
        cameraNoticeShown = false;
    }

    // The window's background, seen where no page paints, is the header's colour; the menu bar row above the
    // header shares it, with a text colour that reads on it.
    void updateTheme()
    {
        common::theme::ThemeManager* const themes = common::themeManager();
        std::shared_ptr<common::theme::Theme> const theme = themes ? themes->currentTheme() : nullptr;
        if (!theme)
            return;
        QColor const ground = theme->header().color(common::State(0, common::VisualState::normal));
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, ground);
        setPalette(palette);
        setAutoFillBackground(true);

        if (!menuBar)
            return;
        QColor const text = common::firstReadableOn(
            {ground}, {theme->text().color(common::State(0, common::VisualState::normal)), Qt::white, Qt::black});
        QMenuBar* const bar = menuBar->nativeBar();
        QPalette barPalette = bar->palette();
        for (QPalette::ColorRole const role : {QPalette::Window, QPalette::Button})
            barPalette.setColor(role, ground);
        for (QPalette::ColorRole const role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            barPalette.setColor(role, text);
        bar->setPalette(barPalette);
        bar->setAutoFillBackground(true);
    }

    // The compact mode: the window closes and the Overlay Mode strip takes its place, whatever the setting.
    void onCollapseButtonClicked()
    {
        close();
        showOverlay();
    }

    bool overlayWhenHidden() const { return core && core->settings().isShowOverlayWhenHiddenEnabled(); }

    void showOverlay()
    {
        if (dialogs::video_overlay::Overlay* const overlay =
                services.application ? services.application->videoOverlay() : nullptr)
            overlay->showTools();
    }

    void onHelpCenterButtonClicked() { openPage(core::misc::urls::helpCenter()); }
    void onTutorialHelpButtonClicked() { openPage(core::misc::urls::helpVideoTutorial()); }

    void onInstallExtensionButtonClicked()
    {
        if (core)
            core->outputs().installCameraExtension();
        openPage(core::misc::urls::helpInstallExtension());
    }

    void onHelpDialogButtonClicked()
    {
        dialogs::introduction_to_use::Dialog dialog;
        connect(&dialog, &dialogs::introduction_to_use::Dialog::helpButtonClicked, this,
                &Impl::onHelpCenterButtonClicked);
        dialog.showDialog(-1);
    }

    void onAccountButtonClicked() { showSettingsDialog(settings::ViewId::account); }

    void onChangedInfoPanelVisibility() { setValue(infoPanelField, infoPanelVisible()); }

    core::facade::Facades* core = nullptr;
    Services const services;
    MenuBar* menuBar = nullptr;
    WindowHeader* header = nullptr;
    std::shared_ptr<InfoPanelPresenter> infoPanelPresenter;
    MainWidget* mainWidget = nullptr;
    ui::profile::MainWidget* profileWidget = nullptr;
    QSharedPointer<core::metrics::Action> stateAction;
    std::set<std::pair<QString, bool>> cameraNotices;
    bool cameraNoticeShown = false;
    QWindow* watchedHandle = nullptr;
    QMetaObject::Connection screenConnection;
    bool placingOnExpose = false;
};

MainWindow::MainWindow(core::facade::Facades* core, Services const& services) : MainWindow(Adopt(), nullptr)
{
    try {
        new Impl(this, core, services);
    } catch (...) {
        d = nullptr;
        throw;
    }
    auto* const impl = static_cast<Impl*>(d);
    impl->initFromUIRoot(QStringLiteral("main_window"));
    impl->save(false);
}

} // namespace ui::main
