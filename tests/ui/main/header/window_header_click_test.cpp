// The header of the program's own window on an X display, clicked as a person clicks it: the pointer moved and the
// button pressed through the X server (xdotool). The logo opens the main menu below the header row and shows its
// activated colours while the menu is open; the alert button shows and hides the strip.

#include "ui/application.h"
#include "ui/helpers/mac/cocoa_flat_button.h"
#include "ui/main/info_panel_view.h"
#include "ui/main/info_panel_widget.h"
#include "ui/main/main_window.h"
#include "ui/main/window_header.h"

#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/program_start.h"
#include "tests/support/test_main.h"
#include "tests/ui/application_assembly/assembly_fixture.h"
#include "tests/ui/main/header/header_fixture.h"

#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>

VZ_TEST_MAIN(whole_program_with_header)
{
    return test_support::runAsTheProgramStarts(argc, argv);
}

namespace {

using ui::helpers::mac::CocoaFlatButton;

// A left click at the middle of the widget, through the X server.
bool clickThroughX(QWidget* widget)
{
    QPoint const at = widget->mapToGlobal(widget->rect().center());
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                              QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    bool const ended = xdotool.waitForFinished(10000);
    if (!ended)
        xdotool.kill();
    xdotool.waitForFinished(1000);
    return ended && xdotool.exitCode() == 0;
}

class HeaderInTheWindow : public assembly_test::AssemblyTest
{
protected:
    void SetUp() override
    {
        build(true);
        ASSERT_NE(application->window(), nullptr);
        QWidget* const window = application->window()->windowWidget();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        header = window->findChild<ui::main::WindowHeader*>();
        ASSERT_NE(header, nullptr) << "the window has the header row";
        for (CocoaFlatButton* const button : header->findChildren<CocoaFlatButton*>())
            if (button->iconPath().startsWith(QLatin1String("header_logo")))
                logo = button;
        ASSERT_NE(logo, nullptr);
    }

    ui::main::WindowHeader* header = nullptr;
    CocoaFlatButton* logo = nullptr;
};

TEST_F(HeaderInTheWindow, AClickOnTheLogoOpensTheMainMenuBelowTheRowWhileTheLogoStaysActivated)
{
    struct Open
    {
        bool seen = false;
        int logoState = -1;
        QRect menu;
        int entries = 0;
    } open;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || open.seen || !menu->isVisible())
            return;
        open.seen = true;
        open.logoState = logo->activatedStateID();
        open.menu = menu->geometry();
        open.entries = menu->actions().size();
        // The screen as the person sees it, once the logo's colours have moved: the window, its header and the
        // menu hanging from the logo.
        QTest::qWait(400);
        test_support::keepPicture(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                                  QStringLiteral("window_main_menu_open"));
        menu->close();
    });
    watch.start();

    ASSERT_TRUE(clickThroughX(logo));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return open.seen; }, 10000)) << "no main menu opened";
    EXPECT_EQ(open.logoState, 1);
    EXPECT_GT(open.entries, 0);
    // Below the header row, its arrow over the logo's middle.
    QRect const row(header->mapToGlobal(QPoint(0, 0)), header->size());
    EXPECT_GE(open.menu.top(), row.bottom() - 4) << "menu at " << open.menu.top() << ", row ends at " << row.bottom();
    EXPECT_LE(open.menu.left(), logo->mapToGlobal(logo->rect().center()).x());
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return logo->activatedStateID() == 0; }));
}

TEST_F(HeaderInTheWindow, ClicksOnTheAlertButtonShowAndHideTheStrip)
{
    ui::main::InfoPanelView* const view = header->getInfoPanelView();
    QWidget* const strip = view->getInfoPanelWidget();
    bool const before = strip->isVisible();
    ASSERT_TRUE(clickThroughX(view->getInfoPanelButton()));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return strip->isVisible() != before; }));
    EXPECT_EQ(view->isShownInfoPanel(), !before);
    // The shown window makes the engine render: the strip reads the frame rate it reaches.
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            QStringList const texts = header_tests::stripTexts(strip);
            return !texts.isEmpty() && texts.first() != QLatin1String("FPS 0");
        },
        5000))
        << header_tests::stripTexts(strip).join(QLatin1Char(' ')).toStdString();
    test_support::keepWidgetPicture(*header, QStringLiteral("window_header_strip_shown"));
    // Two clicks in a row would make a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    ASSERT_TRUE(clickThroughX(view->getInfoPanelButton()));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return strip->isVisible() == before; }));
}

TEST_F(HeaderInTheWindow, TheStripKeepsWhatTheLastClickMadeOfItAcrossARestart)
{
    // Shown, then hidden again: each survives a new start of the program.
    for (int round = 0; round < 2; ++round) {
        ui::main::InfoPanelView* const view = header->getInfoPanelView();
        bool const wanted = !view->isShownInfoPanel();
        ASSERT_TRUE(clickThroughX(view->getInfoPanelButton()));
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return view->isShownInfoPanel() == wanted; }));

        application.reset();
        QApplication::processEvents();
        build(true);
        ASSERT_NE(application->window(), nullptr);
        QWidget* const window = application->window()->windowWidget();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        header = window->findChild<ui::main::WindowHeader*>();
        ASSERT_NE(header, nullptr);
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
            return header->getInfoPanelView()->isShownInfoPanel() == wanted;
        })) << "round "
            << round;
        EXPECT_EQ(header->getInfoPanelView()->getInfoPanelWidget()->isVisible(), wanted) << "round " << round;
        // Two clicks in a row would make a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
    }
}

} // namespace
