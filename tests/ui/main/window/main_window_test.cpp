#include "libcore/metrics/action_storage.h"
#include "libcore/settings/general.h"

#include "libcore/settings/settings.h"
#include "tests/support/fake_browser.h"
#include "tests/support/test_main.h"
#include "tests/ui/legibility.h"
#include "tests/ui/main/window/window_fixture.h"
#include "ui/common/contrast.h"
#include "ui/common/dialog_presenter.h"
#include "ui/common/layered_background.h"
#include "ui/dialogs/introduction_to_use/dialog.h"
#include "ui/dialogs/login/login_dialog.h"
#include "ui/dialogs/sign_up/dialog.h"
#include "ui/dialogs/standard_dialog.h"
#include "ui/main/info_panel_view.h"
#include "ui/main/left_panel.h"
#include "ui/main/main_content.h"
#include "ui/main/main_widget.h"
#include "ui/main/settings_widget.h"
#include "ui/main/tab_selector.h"
#include "ui/main/window_header.h"
#include "ui/profile/main_widget.h"
#include "ui/settings/settings.h"
#include "ui/settings/view_id.h"
#include <json/json.h>

#include <cstdlib>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>

#include <set>
#include <vector>

VZ_USE_TEST_MAIN(interface_application);

namespace window_test {

using ui::main::MainWindow;
using ui::settings::ViewId;

QString const geometryKey = QStringLiteral("ui/main_window/geometry");

// Counts the window's resizes and moves as Qt delivers them.
class GeometryChanges : public QObject
{
public:
    explicit GeometryChanges(QWidget* window) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            ++resizes;
        return false;
    }
    int resizes = 0;
};

QAction* menuEntry(QMenuBar* bar, QString const& text)
{
    for (QAction* const menu : bar->actions())
        for (QAction* const action : menu->menu()->actions())
            if (action->text() == text)
                return action;
    return nullptr;
}

class ShoutingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(char const*, char const* source, char const* = nullptr, int = -1) const override
    {
        return QString::fromUtf8(source).toUpper();
    }
};

class MainWindowTest : public WindowTest
{
protected:
    // The regular content's 1067 x 600 with the rows above it, centred on the primary screen (the one under the
    // pointer: the test's display has only one) to the pixel, either way.
    void expectCentredStart() const
    {
        QRect const screen = QGuiApplication::primaryScreen()->availableGeometry();
        QRect const placed = window->geometry();
        EXPECT_EQ(placed.size(), QSize(1067, 600 + header()->sizeHint().height() + menuBar()->sizeHint().height()));
        EXPECT_LE(std::abs(placed.center().x() - screen.center().x()), 1) << placed.x();
        EXPECT_LE(std::abs(placed.center().y() - screen.center().y()), 1) << placed.y();
    }

    ui::main::LeftPanel* leftPanel() const { return child<ui::main::LeftPanel>(); }
    ui::main::WindowHeader* header() const { return child<ui::main::WindowHeader>(); }
    QMenuBar* menuBar() const { return child<QMenuBar>(); }
};

// The program relies on a hidden window after construction; showing it is what switches rendering on, and hiding
// or closing it switches rendering off again.
TEST_F(MainWindowTest, IsHiddenUntilShownAndTheEngineRendersOnlyWhileItIsShown)
{
    build();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(engine->root->isMainWindowVisible());
    // The empty scene's picture changes five times a second while the engine composes: half a second without a
    // change means it does not.
    ASSERT_TRUE(QTest::qWaitFor([&] { return framesWithin(engine->video(), 500) == 0; }, 5000))
        << "nothing else needs the engine's frames";

    struct Step
    {
        char const* name;
        std::function<void()> act;
        bool rendering;
    } const steps[] = {
        {"show", [&] { window->show(); }, true},
        {"hide", [&] { window->hide(); }, false},
        {"bring to front", [&] { window->bringToFront(); }, true},
        {"the window's own close", [&] { widget().close(); }, false},
        {"show again", [&] { window->show(); }, true},
        {"the window goes while shown", [&] { window.reset(); }, false},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(window && window->isVisible(), step.rendering);
        EXPECT_EQ(engine->root->isMainWindowVisible(), step.rendering);
        if (step.rendering)
            EXPECT_GE(framesWithin(engine->video(), 1500), 4) << "the engine composes while the window is shown";
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return framesWithin(engine->video(), 500) == 0; }, 5000));
    }
}

// No stored geometry, or one Qt cannot use: the window opens at its content's start size, centred on the screen.
// Qt restores whatever follows its format's mark, so damaged bytes behind it must give the default too.
TEST_F(MainWindowTest, AMissingOrDamagedGeometryGivesTheCentredStartSize)
{
    struct Case
    {
        char const* name;
        QVariant stored;
    } const cases[] = {
        {"first start", QVariant()},
        {"empty", QByteArray()},
        {"junk", QByteArray("\x01\xd9\xd0\xcb\x00\x03garbage that is no geometry", 34)},
        {"cut short", QByteArray("\x01\xd9\xd0\xcb\x00\x03\x00\x00", 8)},
        {"text", QStringLiteral("100,100,800,600")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored.isValid())
            QSettings().setValue(geometryKey, c.stored);
        else
            QSettings().remove(geometryKey);
        build();
        expectCentredStart();
        QRect const expected = window->geometry();
        showAndSettle();
        EXPECT_EQ(window->geometry(), expected) << "as mapped";
        window.reset();
    }
}

// In the regular layout the window opens with its content at 1067 x 600 and shrinks only to what must stay in sight,
// which a 1920 x 1080 screen at 200 % (720 x 405 points) holds with the header and the menu bar, whatever the
// smaller-minimum setting says (it is the lite layout's).
TEST_F(MainWindowTest, TheRegularContentKeepsItsMinimumSizeInTheWindow)
{
    for (bool const smaller : {false, true}) {
        SCOPED_TRACE(smaller);
        interfaceSettings->setEnableSmallerMinimumWindowSize(smaller);
        QSettings().remove(geometryKey);
        build();
        showAndSettle();
        QWidget* const content = window->widget()->content();
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->size(), QSize(1067, 600)) << "the first start opens at the start size";
        QSize const minimum = widget().minimumSizeHint();
        EXPECT_LE(minimum.width(), 720);
        EXPECT_LE(minimum.height(), 405);
        EXPECT_EQ(minimum.height(), content->minimumSizeHint().height() + header()->height() + menuBar()->height());
        window->setGeometry(QRect(window->geometry().topLeft(), QSize(300, 200)));
        QApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([&] { return content->size() == content->minimumSizeHint(); }, 2000))
            << content->width() << "x" << content->height();
        window.reset();
    }
}

// The geometry the user left the window at comes back after the window was destroyed and built again.
TEST_F(MainWindowTest, KeepsItsGeometryAcrossADestroyAndARebuild)
{
    build();
    showAndSettle();
    QSize const minimum = widget().minimumSizeHint();
    QRect const chosen(40, 30, minimum.width() + 90, minimum.height() + 60);
    window->setGeometry(chosen);
    QApplication::processEvents();
    EXPECT_EQ(window->geometry(), chosen);
    window.reset();
    EXPECT_FALSE(QSettings().value(geometryKey).toByteArray().isEmpty());

    build();
    EXPECT_EQ(window->geometry(), chosen);
    showAndSettle();
    EXPECT_EQ(window->geometry(), chosen);
}

// The state object links the main widget's own and keeps the information panel's visibility: a panel left open
// opens once at the next start (a second opening would close it again).
TEST_F(MainWindowTest, TheStateObjectLinksTheMainWidgetAndAnOpenInformationPanelOpensOnceAtTheNextStart)
{
    build();
    {
        StoredWindowState const stored;
        EXPECT_GE(stored.getObjectID(QStringLiteral("main_widget")), 0);
        EXPECT_EQ(stored.getObjectID(QStringLiteral("main_widget")), window->widget()->ID());
        EXPECT_FALSE(stored.getValue(QStringLiteral("info_panel_visibility"), true).toBool());
    }
    ui::main::IInfoPanelView* const view = header()->getInfoPanelView();
    ASSERT_FALSE(view->isShownInfoPanel());
    emit view->clicked();
    ASSERT_TRUE(QTest::qWaitFor([] {
        return StoredWindowState().getValue(QStringLiteral("info_panel_visibility")).toBool();
    })) << "written as soon as the presenter reports the change";
    int const mainWidgetId = window->widget()->ID();
    window.reset();

    build();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(header()->getInfoPanelView()->isShownInfoPanel());
    EXPECT_EQ(window->widget()->ID(), mainWidgetId) << "the same state object is loaded again";
    EXPECT_TRUE(StoredWindowState().getValue(QStringLiteral("info_panel_visibility")).toBool());

    emit header()->getInfoPanelView()->clicked();
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return !StoredWindowState().getValue(QStringLiteral("info_panel_visibility"), true).toBool(); }));
}

// A click on the alert button just before the window goes: the presenter's report to the window is still queued
// (held here by dropping the window's queued calls), and the choice is kept all the same.
TEST_F(MainWindowTest, AnInformationPanelOpenedJustBeforeTheWindowGoesIsOpenAtTheNextStart)
{
    class QueuedCallsDropped : public QObject
    {
    public:
        bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::MetaCall; }
    };

    build();
    QueuedCallsDropped dropped;
    widget().installEventFilter(&dropped);
    emit header()->getInfoPanelView()->clicked();
    ASSERT_TRUE(QTest::qWaitFor([this] { return header()->getInfoPanelView()->isShownInfoPanel(); }));
    EXPECT_FALSE(StoredWindowState().getValue(QStringLiteral("info_panel_visibility"), false).toBool())
        << "the report reached the window after all";
    window.reset();

    build();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(header()->getInfoPanelView()->isShownInfoPanel());
}

// Two adjustments before the next layout request add up and reach the window as one change.
TEST_F(MainWindowTest, GeometryAdjustmentsBeforeTheNextLayoutRequestAddUpAndApplyOnce)
{
    build();
    showAndSettle();
    QRect const start = window->geometry();
    GeometryChanges changes(&widget());
    window->adjustGeometryLater(0, 0, 0, 40);
    window->adjustGeometryLater(-10, -20, 10, 0);
    EXPECT_EQ(window->geometry(), start) << "nothing before the layout request";
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->geometry() != start; }, 3000));
    QApplication::processEvents();
    EXPECT_EQ(window->geometry(), start.adjusted(-10, -20, 10, 40));
    EXPECT_EQ(changes.resizes, 1);

    // Applied once: a later layout request leaves the window where it is.
    QCoreApplication::postEvent(&widget(), new QEvent(QEvent::LayoutRequest));
    QApplication::processEvents();
    EXPECT_EQ(window->geometry(), start.adjusted(-10, -20, 10, 40));
    EXPECT_EQ(changes.resizes, 1);
}

// The build shows stand-alone dialogs in windows of their own; the layered background shows one over the pages,
// with presses inside the dialog kept from dismissing it while it is there. Either run is counted once on the
// window, whose menu bar keeps Settings off meanwhile.
TEST_F(MainWindowTest, DialogsGoToTheHostTheBuildAsksForOrOverThePages)
{
    build();
    showAndSettle();
    ui::common::ModalDialogNotifier* const modalDialogs = window->modalDialogs();
    ASSERT_NE(modalDialogs, nullptr);
    QAction* const settingsEntry = menuEntry(menuBar(), QStringLiteral("Settings"));
    ASSERT_NE(settingsEntry, nullptr);
    SwatchDialog standalone(Qt::green);
    QWidget* standaloneWindow = nullptr;
    int standaloneRuns = -1;
    bool settingsOffStandalone = false;
    whileWaiting([&] {
        ASSERT_TRUE(waitFor([&] { return standalone.isVisible(); }));
        standaloneWindow = standalone.window();
        standaloneRuns = modalDialogs->runningCount();
        settingsOffStandalone = !settingsEntry->isEnabled();
        standalone.accept();
    });
    window->showWidgetDialog(&standalone);
    EXPECT_EQ(standalone.result(), QDialog::Accepted);
    ASSERT_NE(standaloneWindow, nullptr);
    EXPECT_NE(standaloneWindow, &widget()) << "the build asks for stand-alone dialogs";
    EXPECT_EQ(standaloneRuns, 1);
    EXPECT_TRUE(settingsOffStandalone);
    EXPECT_EQ(modalDialogs->runningCount(), 0);
    EXPECT_TRUE(settingsEntry->isEnabled());

    SwatchDialog layered(Qt::red);
    ASSERT_TRUE(layered.isSkippingMouseClicks());
    bool insideWindow = false;
    bool skippingMeanwhile = true;
    int layeredRuns = -1;
    bool settingsOffLayered = false;
    whileWaiting([&] {
        ASSERT_TRUE(waitFor([&] { return layered.isVisible(); }));
        insideWindow = layered.window() == &widget() && window->layeredBackground()->currentWidget() == &layered;
        skippingMeanwhile = layered.isSkippingMouseClicks();
        layeredRuns = modalDialogs->runningCount();
        settingsOffLayered = !settingsEntry->isEnabled();
        layered.accept();
    });
    window->showInLayeredBackground(&layered);
    EXPECT_TRUE(insideWindow);
    EXPECT_FALSE(skippingMeanwhile);
    EXPECT_TRUE(layered.isSkippingMouseClicks()) << "restored afterwards";
    EXPECT_EQ(layeredRuns, 1);
    EXPECT_TRUE(settingsOffLayered);
    EXPECT_EQ(modalDialogs->runningCount(), 0);
    EXPECT_TRUE(settingsEntry->isEnabled());
}

// Coming back to the application brings the window up only when nothing of it is on screen.
TEST_F(MainWindowTest, ReactivationBringsTheWindowUpOnlyWhenNoWindowIsOnScreen)
{
    build();
    QWidget other;
    other.resize(200, 100);
    struct Case
    {
        char const* name;
        Qt::ApplicationState state;
        bool otherShown;
        bool windowComes;
    } const cases[] = {
        {"active, nothing on screen", Qt::ApplicationActive, false, true},
        {"active, another window shown", Qt::ApplicationActive, true, false},
        {"inactive", Qt::ApplicationInactive, false, false},
        {"hidden", Qt::ApplicationHidden, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        window->hide();
        other.setVisible(c.otherShown);
        emit qApp->applicationStateChanged(c.state);
        EXPECT_FALSE(window->isVisible()) << "handled on a later pass of the event loop";
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(window->isVisible(), c.windowComes);
    }
}

TEST_F(MainWindowTest, BringToFrontRestoresAMinimisedWindowAndActivatesIt)
{
    build();
    showAndSettle();
    widget().showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(window->isMinimized());
    window->bringToFront();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&widget()));
}

// The menu bar is the window's top row; Settings and Account bring the window up at their settings views, and a
// language change re-translates the entries.
TEST_F(MainWindowTest, TheMenuBarIsTheTopRowAndItsEntriesOpenTheirSettingsViews)
{
    build();
    showAndSettle();
    QMenuBar* const bar = menuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), &widget());
    EXPECT_EQ(bar->geometry().top(), 0);
    EXPECT_LE(bar->geometry().bottom(), header()->geometry().top()) << "above the header row";
    EXPECT_EQ(header()->height(), header()->sizeHint().height());
    QWidget* const pages = window->widget()->parentWidget();
    EXPECT_EQ(pages->geometry().top(), header()->geometry().bottom() + 1);
    EXPECT_EQ(pages->geometry().bottom(), widget().height() - 1);

    struct Case
    {
        char const* entry;
        ViewId view;
    } const cases[] = {{"Account", ViewId::account}, {"Settings", ViewId::general}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.entry);
        window->hide();
        leftPanel()->selectTab(ui::main::TabId::Scenes);
        QAction* const action = menuEntry(bar, QString::fromUtf8(c.entry));
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_TRUE(window->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return leftPanel()->selectedTabId() == ui::main::TabId::Settings; }));
        EXPECT_EQ(leftPanel()->settingsWidget()->requestedView(), c.view);
    }

    ShoutingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QApplication::processEvents();
    EXPECT_NE(menuEntry(bar, QStringLiteral("ABOUT")), nullptr);
    QCoreApplication::removeTranslator(&translator);
    QApplication::processEvents();
    EXPECT_NE(menuEntry(bar, QStringLiteral("About")), nullptr);
}

// The header's buttons: collapse closes the window (rendering stops), account opens the Account view, the help
// entries open their pages, the extension's entry activates the camera extension, the help button's dialog offers
// the help centre too.
TEST_F(MainWindowTest, TheHeaderButtonsCloseOpenPagesAndDialogsAndActivateTheExtension)
{
    core::settings::General* const general = core::settings::globalSettings()->general();
    general->setSite(core::settings::General::Site::WebSite, QStringLiteral("https://www.example.org"));
    general->setSite(core::settings::General::Site::HelpCentre, QStringLiteral("https://help.example.org"));
    test_support::FakeBrowser browser;
    build();
    showAndSettle();
    ui::main::WindowHeader* const bar = header();

    emit bar->collapseButtonClicked();
    EXPECT_FALSE(window->isVisible()) << "at once";
    EXPECT_FALSE(engine->root->isMainWindowVisible());

    leftPanel()->selectTab(ui::main::TabId::Scenes);
    emit bar->accountButtonClicked();
    EXPECT_FALSE(window->isVisible()) << "queued";
    ASSERT_TRUE(QTest::qWaitFor([&] { return leftPanel()->selectedTabId() == ui::main::TabId::Settings; }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(leftPanel()->settingsWidget()->requestedView(), ViewId::account);

    emit bar->helpCenterButtonClicked();
    emit bar->tutorialHelpButtonClicked();
    emit bar->installExtensionButtonClicked();
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.opened().size() == 3; }, 10000))
        << browser.opened().join(' ').toStdString();
    QStringList const opened = browser.opened();
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("https://help.example.org/?ref=general_mac")))
        << opened[0].toStdString();
    EXPECT_TRUE(opened[1].startsWith(QStringLiteral("https://www.example.org/help/video_tutorial")))
        << opened[1].toStdString();
    EXPECT_TRUE(opened[2].startsWith(QStringLiteral("https://help.example.org/knowledge-base/")))
        << opened[2].toStdString();
    EXPECT_EQ(engine->installs->load(), 1);

    // The dialog's wait starts on a later pass of the event loop; a timer looks for it there.
    bool introductionShown = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* const candidate : QApplication::allWidgets())
            if (auto* const dialog = qobject_cast<ui::dialogs::introduction_to_use::Dialog*>(candidate))
                if (dialog->isVisible() && !introductionShown) {
                    introductionShown = true;
                    emit dialog->helpButtonClicked();
                    dialog->reject();
                }
    });
    look.start(20);
    emit bar->helpDialogButtonClicked();
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.opened().size() == 4; }, 10000));
    EXPECT_TRUE(introductionShown);
    EXPECT_TRUE(browser.opened()[3].startsWith(QStringLiteral("https://help.example.org/?ref=general_mac")));
}

// Login and sign-up are offered only to a signed-out account. Each dialog opens over the window with the flags it
// was given, and the call returns once it has closed.
TEST_F(MainWindowTest, LoginAndSignUpRequestsReturnAtOnce)
{
    build();
    showAndSettle();
    struct Seen
    {
        bool shown = false;
        bool mandatory = false;
        bool guestOffered = false;
    };
    // Closes the next visible dialog of that class once it is up, noting how it was shown.
    auto const closeNext = [](QMetaObject const& kind, Seen& seen) {
        whileWaiting([&kind, &seen] {
            ui::common::DialogWidget* shown = nullptr;
            waitFor([&] {
                for (QWidget* const candidate : QApplication::allWidgets())
                    if (auto* const dialog = qobject_cast<ui::common::DialogWidget*>(candidate))
                        if (dialog->isVisible() && dialog->metaObject() == &kind)
                            shown = dialog;
                return shown != nullptr;
            });
            if (!shown)
                return;
            seen.shown = true;
            seen.mandatory = shown->isMandatory();
            auto* const guest = shown->findChild<QWidget*>(QStringLiteral("guestLink"));
            seen.guestOffered = guest && guest->isVisible();
            shown->close();
        });
    };
    Seen login;
    closeNext(ui::dialogs::LoginDialog::staticMetaObject, login);
    window->showLoginDialog(true, false);
    EXPECT_TRUE(login.shown);
    EXPECT_TRUE(login.mandatory);

    Seen signUp;
    closeNext(ui::dialogs::sign_up::Dialog::staticMetaObject, signUp);
    window->showSignUpDialog(false, true);
    EXPECT_TRUE(signUp.shown);
    EXPECT_FALSE(signUp.mandatory);
    EXPECT_TRUE(signUp.guestOffered);
    EXPECT_EQ(window->modalDialogs()->runningCount(), 0);
    EXPECT_TRUE(window->isVisible());
}

// Each shown and each hidden period of the window is a usage-metrics duration of its own: the period ends when the
// next begins, and the last one when the window goes.
TEST_F(MainWindowTest, ShownAndHiddenPeriodsAreRecordedAsForegroundAndBackground)
{
    core::metrics::ActionStorage::deleteMetricsData();
    auto periods = [](char const* name) {
        Json::Value const spans = core::metrics::ActionStorage::generateJson()["duration"]["mainWindow"][name];
        std::vector<int> seconds;
        for (Json::Value const& span : spans)
            seconds.push_back(span["duration"].asInt());
        return seconds;
    };
    build();
    showAndSettle();
    QTest::qWait(1100);
    window->hide();
    EXPECT_EQ(periods("Foreground"), std::vector<int>{1}) << "ended by the hide";
    EXPECT_TRUE(periods("Background").empty());
    QTest::qWait(1100);
    window.reset();
    EXPECT_EQ(periods("Foreground"), std::vector<int>{1});
    EXPECT_EQ(periods("Background"), std::vector<int>{1}) << "ended with the window";
}

// The engine's report that the camera extension's installation is under way brings up the message about the
// extension.
TEST_F(MainWindowTest, AnExtensionInstallationUnderWayShowsTheExtensionMessage)
{
    build();
    showAndSettle();
    QString message;
    whileWaiting([&] {
        ui::dialogs::StandardDialog* shown = nullptr;
        ASSERT_TRUE(waitFor([&] {
            for (QWidget* const candidate : QApplication::allWidgets())
                if (auto* const dialog = qobject_cast<ui::dialogs::StandardDialog*>(candidate))
                    if (dialog->isVisible())
                        shown = dialog;
            return shown != nullptr;
        }));
        message = shown->message();
        shown->reject();
    });
    emit engine->root->virtualDevice()->extensionInstallationInProgress();
    EXPECT_TRUE(message.contains(QStringLiteral("learn possible solutions"))) << message.toStdString();
}

// The menu bar row lies on the header's ground in every theme, so its own texts must read there.
TEST_F(MainWindowTest, TheMenuBarReadsOnItsGroundInBothThemes)
{
    build();
    showAndSettle();
    for (test_support::StandardThemeCase const& theme : test_support::standardThemes()) {
        SCOPED_TRACE(theme.name);
        test_support::useTheme(*application, QString::fromLatin1(theme.name));
        QPalette const palette = menuBar()->palette();
        EXPECT_EQ(palette.color(QPalette::Window), widget().palette().color(QPalette::Window));
        EXPECT_GE(ui::common::contrastRatio(palette.color(QPalette::ButtonText), palette.color(QPalette::Window)),
                  ui::common::textContrast);
        QImage const row = menuBar()->grab().toImage();
        std::set<QRgb> colours;
        for (int x = 0; x < row.width(); ++x)
            for (int y = 0; y < row.height(); ++y)
                colours.insert(row.pixel(x, y));
        EXPECT_GT(colours.size(), 2u) << "the entries' titles are painted";
    }
}

TEST_F(MainWindowTest, CarriesTheProgramsIconAndName)
{
    build();
    EXPECT_FALSE(widget().windowIcon().isNull());
    EXPECT_FALSE(widget().windowIcon().availableSizes().isEmpty()) << "the icon file was read";
    EXPECT_EQ(widget().windowTitle(), QCoreApplication::applicationName());
    EXPECT_EQ(widget().windowFlags() & Qt::WindowType_Mask, Qt::Window);
    auto* const pages = qobject_cast<QStackedWidget*>(window->widget()->parentWidget());
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->parentWidget(), &widget());
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->currentIndex(), 0) << "the main widget";
    EXPECT_NE(qobject_cast<ui::profile::MainWidget*>(pages->widget(1)), nullptr) << "the profile view second";
}

// Without an engine root the window is built, shown and hidden all the same, and reports to no engine.
TEST_F(MainWindowTest, WithoutAnEngineRootTheWindowStillShowsAndHides)
{
    window = std::make_unique<MainWindow>(nullptr, services);
    showAndSettle();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(engine->root->isMainWindowVisible());
    window->hide();
    window->showWidgetDialog(nullptr);
    window->showInLayeredBackground(nullptr);
    EXPECT_FALSE(window->isVisible());
}

} // namespace window_test
