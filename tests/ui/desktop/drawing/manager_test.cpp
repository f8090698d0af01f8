// Drawing over the desktop as the program starts it: the manager with its windows over the two screens of an X
// display (1280 x 1024 and 1024 x 768, each a desktop at (0, 0)) and its tool bar, clicked and dragged through the
// X server with xdotool, looked at with xwininfo and, under xcompmgr, with ImageMagick's import. At 72 DPI a design
// point is a pixel.

#include "tests/main/x_windows.h"
#include "tests/support/background_process.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/ui/desktop/drawing/x_desktop.h"
#include "tests/ui/file_dialog_answer.h"
#include "tests/ui/themed_widgets.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/check_box.h"
#include "ui/controls/drop_down_button.h"
#include "ui/controls/flat_button.h"
#include "ui/desktop/drawing/drawer.h"
#include "ui/desktop/drawing/manager.h"
#include "ui/desktop/drawing/painter.h"
#include "ui/desktop/drawing/panels/menu_panel.h"
#include "ui/desktop/drawing/panels/pen_panel.h"
#include "ui/desktop/drawing/panels/stamp_panel.h"
#include "ui/desktop/drawing/tool_bar.h"
#include "ui/desktop/drawing/tool_settings.h"
#include "ui/desktop/drawing/whiteboard.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace drawing_test {

using ui::desktop::drawing::Manager;
using ui::desktop::drawing::Tool;

namespace {

// Runs a program to its end and returns its standard output. A program that cannot start or takes
// over 20 seconds is recorded as a failure, but the test goes on with whatever output there is;
// the exit code is not looked at. The wait does not run the application's event loop, so its
// windows do not repaint meanwhile.
QString run(QString const& program, QStringList const& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(20000)) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The top-level windows of a screen, bottom first, as the server stacks them.
std::vector<xcb_window_t> stackOf(int screenNumber)
{
    int number = 0;
    xcb_connection_t* const c = xcb_connect(displayOf(screenNumber).toUtf8().constData(), &number);
    xcb_screen_t* const screen = screenOf(c, number);
    std::vector<xcb_window_t> windows;
    // The X server lists children bottom first, so a higher index is nearer the viewer. No reply
    // leaves the list empty.
    if (auto* const reply = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr)) {
        xcb_window_t const* const children = xcb_query_tree_children(reply);
        // Copied before the reply is freed, as the children lie inside the reply's own memory.
        windows.assign(children, children + xcb_query_tree_children_length(reply));
        free(reply);
    }
    xcb_disconnect(c);
    return windows;
}

// The child of the root that holds the window: the window itself, or the frame a window manager put it in.
xcb_window_t topLevelOf(int screenNumber, xcb_window_t window)
{
    int number = 0;
    xcb_connection_t* const c = xcb_connect(displayOf(screenNumber).toUtf8().constData(), &number);
    xcb_window_t const root = screenOf(c, number)->root;
    // Climbs one parent at a time. An unframed window has the root as its parent and is returned
    // as it is; for client, frame, root the second round returns the frame. A window that has gone
    // gives no reply, which ends the loop too.
    while (auto* const reply = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr)) {
        xcb_window_t const parent = reply->parent;
        free(reply);
        if (parent == root || parent == XCB_WINDOW_NONE)
            break;
        window = parent;
    }
    xcb_disconnect(c);
    return window;
}

// Returns the window's place in a list made by stackOf, or -1 when it is not there. Two windows
// are compared by indexes from the same list, since separate lists could differ by a restacking in
// between. winId() makes the native window if there is none yet.
int stackIndex(std::vector<xcb_window_t> const& stack, QWidget* window, int screenNumber = 0)
{
    xcb_window_t const top = topLevelOf(screenNumber, static_cast<xcb_window_t>(window->winId()));
    auto const found = std::find(stack.begin(), stack.end(), top);
    return found == stack.end() ? -1 : int(found - stack.begin());
}

} // namespace

// Gives each test its own Manager on top of the themed application, plus helpers to switch drawing
// on, choose a tool and read single pixels of the desktop's drawing. Drawing is off after SetUp; a
// test calls activate() when it wants the windows.
class DrawingManagerTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        made = std::make_unique<Manager>();
    }

    void TearDown() override
    {
        // The manager goes first, and the events it leaves behind are run while the themed
        // application is still set up.
        made.reset();
        settle();
        ThemedWidgets::TearDown();
    }

    // Returns once the drawing windows and the bar are really on the screen, which clicks sent
    // through the X server depend on. A failed ASSERT here leaves just this function, so callers
    // wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void activate()
    {
        manager().activateDrawing();
        settle();
        ASSERT_NE(manager().drawer(), nullptr);
        for (QWidget* const window : manager().drawer()->windows())
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_NE(manager().toolBar(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(manager().toolBar()->window()));
        // The tool bar is put above the drawing windows once they are all shown.
        settle();
    }

    // The notice of a new tool is delivered later, by the event loop; without settle() the next
    // stroke could still meet the old tool.
    void useTool(Tool tool)
    {
        manager().toolSettings()->setTool(tool);
        settle();
    }

    // What the desktop's drawing holds at the point, as the program saves it.
    QColor drawnAt(QPoint const& point) const
    {
        // One transparent pixel is enough: moving the painter by minus the point brings that place
        // of the drawing to (0, 0). Where nothing is drawn, the alpha stays 0.
        QImage image(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(-point);
        manager().desktopPainter()->render(painter, QRect(point, QSize(1, 1)));
        painter.end();
        return image.pixelColor(0, 0);
    }

    std::unique_ptr<Manager> made;
    Manager& manager() const { return *made; }
};

TEST_F(DrawingManagerTest, StartsWithOneWindowPerScreenAndTheBarCentredBelowThePrimaryScreensTop)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the display has two screens";
    // Counts from before the first activation, so that the single expected report is that of
    // switching on.
    QSignalSpy states(&manager(), &Manager::stateChanged);
    ASSERT_NO_FATAL_FAILURE(activate());
    manager().activateDrawing();
    settle();
    EXPECT_EQ(states.count(), 1) << "a second activation shows the target again without another report";
    // 2 is the state while drawing is on; it is 0 after switching off.
    EXPECT_EQ(manager().state(), 2);

    QList<QWidget*> const windows = manager().drawer()->windows();
    ASSERT_EQ(windows.size(), 2) << "one window per screen, also after the second activation";
    for (int i = 0; i < 2; ++i) {
        QScreen* const screen = QGuiApplication::screens().at(i);
        EXPECT_EQ(windows.at(i)->windowHandle()->screen(), screen);
        EXPECT_EQ(windows.at(i)->geometry(), screen->geometry());
        QString const sizes = run(QStringLiteral("xwininfo"), {QStringLiteral("-display"), displayOf(i),
                                                               QStringLiteral("-root"), QStringLiteral("-children")});
        // The screens are separate desktops, so each window is expected at +0+0 of its own root,
        // for example 1024x768+0+0 on the second.
        QString const wanted = QStringLiteral("%1x%2+0+0").arg(screen->size().width()).arg(screen->size().height());
        EXPECT_TRUE(sizes.contains(wanted)) << "screen " << i << ":\n" << sizes.toStdString();
    }

    QWidget* const bar = manager().toolBar()->window();
    QRect const available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(bar->windowHandle()->screen(), QGuiApplication::primaryScreen());
    // The size hint gives the width to centre: a bar of 400 in 1280 would start at 440.
    EXPECT_EQ(bar->x(), available.left() + (available.width() - bar->sizeHint().width()) / 2);
    EXPECT_EQ(bar->y(), available.top() + 58);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
        // One list serves both lookups. The check for 0 or more matters: if the drawing window
        // were missing, its -1 would lie below any bar that is found.
        std::vector<xcb_window_t> const stack = stackOf(0);
        return stackIndex(stack, bar) > stackIndex(stack, windows.at(0)) && stackIndex(stack, windows.at(0)) >= 0;
    })) << "the bar is stacked above the drawing window it floats over";
}

TEST_F(DrawingManagerTest, ClicksReachTheDesktopWithTheArrowAndDrawWithThePen)
{
    test_support::BackgroundProcess compositor;
    test_support::TempFolder folder;
    // Without a compositing manager the X server does not blend a see-through window with what
    // lies under it, and the look at the screen below would fail.
    compositor.start({"xcompmgr"}, folder.str() + "/xcompmgr.log");
    // Made before the drawing windows are shown, to lie under them: green on the first screen and
    // blue on the second, each counting the presses it gets.
    DesktopWindow first(0, 0x00FF00);
    DesktopWindow second(1, 0x0000FF);
    ASSERT_NO_FATAL_FAILURE(activate());
    ASSERT_EQ(manager().toolSettings()->tool(), Tool::Arrow);

    ASSERT_TRUE(test_support::runXdotool({"mousemove", "--screen", "0", "100", "600", "click", "1"}));
    ASSERT_TRUE(test_support::runXdotool({"mousemove", "--screen", "1", "500", "400", "click", "1"}));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return first.presses() == 1 && second.presses() == 1; }))
        << "presses on the desktop: " << first.presses() << " and " << second.presses();
    EXPECT_TRUE(manager().desktopPainter()->isEmpty());

    useTool(Tool::Pen);
    ASSERT_TRUE(
        test_support::runXdotoolRunningEvents({"mousemove", "--screen", "0", "300", "300", "mousedown", "1",
                                               "mousemove", "400", "310", "mousemove", "500", "320", "mouseup", "1"}));
    // Both screens share one drawing and each starts at (0, 0), so the click on the second screen
    // is found at (600, 500) of the same painter.
    ASSERT_TRUE(test_support::runXdotool({"mousemove", "--screen", "1", "600", "500", "click", "1"}));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return drawnAt(QPoint(600, 500)).alpha() > 0; }))
        << "a click with the pen on the second screen leaves a dot";
    // Still 1 from the click with the arrow; a second press would mean that the pen's went through
    // as well.
    EXPECT_EQ(first.presses(), 1) << "the pen's presses stay with the drawing";
    EXPECT_EQ(second.presses(), 1);
    EXPECT_EQ(drawnAt(QPoint(400, 310)), QColor(Qt::red));

    // What the screen shows: the stroke, and the desktop through where nothing is drawn.
    QString const shot = QString::fromStdString(folder.str()) + QStringLiteral("/root.png");
    QImage screen;
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            // Each try takes a new picture of the root window, as the compositor may show the
            // stroke some time after it was drawn.
            run(QStringLiteral("import"),
                {QStringLiteral("-display"), displayOf(0), QStringLiteral("-window"), QStringLiteral("root"), shot});
            screen = QImage(shot);
            QColor const stroke = screen.pixelColor(400, 310);
            return !screen.isNull() && stroke.red() > 200 && stroke.green() < 40;
        },
        10000))
        << "the stroke shows on the screen";
    // Far from both strokes. The bounds leave room for a faint tint of the canvas over pure green.
    QColor const desktop = screen.pixelColor(100, 600);
    EXPECT_GT(desktop.green(), 230) << "the desktop shows through where nothing is drawn";
    EXPECT_LT(desktop.red(), 20);
    test_support::keepPicture(screen, QStringLiteral("desktop_drawing_pen_stroke"));
}

TEST_F(DrawingManagerTest, WindowsLetClicksThroughWhileAModalDialogIsOpen)
{
    DesktopWindow first(0, 0x00FF00);
    ASSERT_NO_FATAL_FAILURE(activate());
    useTool(Tool::Pen);
    QDialog dialog;
    // An application-modal dialog blocks input to the program's other windows, which is when the
    // drawing windows have to step aside.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setGeometry(900, 800, 200, 100);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return manager().drawer()->windows().at(0)->windowFlags().testFlag(Qt::WindowTransparentForInput); }));
    // Staying on top goes together with taking input, so the drawing does not cover the dialog
    // meanwhile.
    EXPECT_FALSE(manager().drawer()->windows().at(0)->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_TRUE(test_support::runXdotool({"mousemove", "--screen", "0", "100", "100", "click", "1"}));
    // The pen is chosen, yet the press arrives below and leaves no mark.
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return first.presses() == 1; }));
    EXPECT_TRUE(manager().desktopPainter()->isEmpty());

    dialog.close();
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
        QWidget* const window = manager().drawer()->windows().at(0);
        return !window->windowFlags().testFlag(Qt::WindowTransparentForInput) &&
               window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    })) << "back on top and taking the pen once the dialog has gone";
}

TEST_F(DrawingManagerTest, DeactivatingKeepsTheDrawingAndGoesBackToTheArrow)
{
    QSignalSpy states(&manager(), &Manager::stateChanged);
    ASSERT_NO_FATAL_FAILURE(activate());
    useTool(Tool::Pen);
    manager().desktopPainter()->startPenCurve(QPoint(50, 50), Qt::red, 6);
    manager().desktopPainter()->addPoint(QPoint(90, 50));
    manager().desktopPainter()->finishCurve();

    manager().deactivateDrawing();
    settle();
    // One report for switching on and one for switching off; the third comes with the next
    // activation.
    EXPECT_EQ(states.count(), 2);
    EXPECT_EQ(manager().drawer(), nullptr);
    EXPECT_EQ(manager().toolBar(), nullptr);
    // The pen is not remembered, so at the next activation clicks reach the desktop again until a
    // tool is chosen.
    EXPECT_EQ(manager().toolSettings()->tool(), Tool::Arrow);
    manager().deactivateDrawing();
    EXPECT_EQ(states.count(), 2) << "deactivating while off reports nothing";

    ASSERT_NO_FATAL_FAILURE(activate());
    EXPECT_EQ(states.count(), 3);
    EXPECT_EQ(drawnAt(QPoint(70, 50)), QColor(Qt::red)) << "the drawing is back";
    EXPECT_EQ(manager().toolSettings()->tool(), Tool::Arrow);
    // No whiteboard has been opened, which is reported as -1 by -1.
    EXPECT_EQ(manager().whiteboardCanvasSize(), QSize(-1, -1));
}

TEST_F(DrawingManagerTest, TheUndoAndRedoKeysWorkInADrawingWindow)
{
    ASSERT_NO_FATAL_FAILURE(activate());
    useTool(Tool::Pen);
    ASSERT_TRUE(test_support::runXdotoolRunningEvents(
        {"mousemove", "--screen", "0", "300", "700", "mousedown", "1", "mousemove", "400", "700", "mouseup", "1"}));
    // The keys may follow only once the stroke is finished and there is a step to undo.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return manager().desktopPainter()->hasUndo(); }));
    // What a window manager does for the window the user draws in; there is none here.
    QWidget* const window = manager().drawer()->windows().at(0);
    // Key presses go to the focused window, so the keys below would be lost without this.
    window->activateWindow();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return window->isActiveWindow(); }));

    ASSERT_TRUE(test_support::pressKeys({"ctrl+z"}));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return manager().desktopPainter()->hasRedo(); }));
    EXPECT_EQ(drawnAt(QPoint(350, 700)).alpha(), 0);
    ASSERT_TRUE(test_support::pressKeys({"ctrl+shift+z"}));
    // An empty redo list shows that the step was put back into the drawing.
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !manager().desktopPainter()->hasRedo(); }));
    EXPECT_EQ(drawnAt(QPoint(350, 700)), QColor(Qt::red));
}

TEST_F(DrawingManagerTest, TheWhiteboardTakesOverFromTheDesktopAndClosingItGoesBack)
{
    ASSERT_NO_FATAL_FAILURE(activate());
    // A curve started and finished without a further point leaves a dot at (50, 50).
    manager().desktopPainter()->startPenCurve(QPoint(50, 50), Qt::red, 6);
    manager().desktopPainter()->finishCurve();
    QSignalSpy targets(&manager(), &Manager::targetTypeChanged);

    // The signal is emitted in place of a click on the button; settle() then lets the manager act
    // on it.
    emit manager().toolBar()->whiteboardClicked();
    settle();
    EXPECT_EQ(manager().targetType(), ui::desktop::drawing::TargetType::Whiteboard);
    EXPECT_EQ(targets.count(), 1);
    EXPECT_EQ(manager().drawer(), nullptr) << "the desktop's windows go";
    ASSERT_NE(manager().whiteboard(), nullptr);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
        // The visual state is 0 while the whiteboard shows, 1 when minimised and 2 when hidden.
        // The bar's pointer is tested first, as there may be no bar while the target changes.
        return manager().whiteboard()->visualState() == 0 && manager().toolBar() && manager().toolBar()->isVisible();
    })) << "the bar comes back once the whiteboard shows";
    EXPECT_EQ(manager().whiteboardCanvasSize(), QSize(800, 600));

    // Closed by the user while drawing: back to the desktop, whose drawing is still there.
    manager().whiteboard()->window()->close();
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return manager().targetType() == ui::desktop::drawing::TargetType::Desktop; }));
    settle();
    EXPECT_EQ(targets.count(), 2);
    ASSERT_NE(manager().drawer(), nullptr);
    EXPECT_EQ(manager().drawer()->windows().size(), 2);
    EXPECT_EQ(drawnAt(QPoint(50, 50)), QColor(Qt::red));
    EXPECT_EQ(manager().state(), 2);
}

// The whiteboard framed by a real window manager, openbox, which minimises and restores it as its task list and
// title bar do; the close request comes from the test's own X client, as a window manager sends it.
class DrawingWhiteboardUnderOpenbox : public DrawingManagerTest
{
protected:
    // One openbox for the suite: a window shown just after a second openbox took over the display from the first
    // was now and then never mapped (the map request lost between the two), which is not what this suite tests.
    static void SetUpTestSuite()
    {
        // openbox names its supporting window on the root once it has taken the screen; windows made later are
        // framed. The name a window manager of an earlier test left there goes first.
        run(QStringLiteral("xprop"), {QStringLiteral("-display"), displayOf(0), QStringLiteral("-root"),
                                      QStringLiteral("-remove"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        // The log lies in this folder, so the folder is made before openbox starts and removed
        // after it has ended.
        logFolder = std::make_unique<test_support::TempFolder>();
        windowManager = std::make_unique<test_support::BackgroundProcess>();
        windowManager->start({"openbox", "--sm-disable"}, logFolder->str() + "/openbox.log");
        // Stored rather than asserted here; SetUp asserts it, so that each test of the suite stops
        // with openbox's log in the message.
        managedInTime = test_support::eventuallyRunningEvents([] { return managed(); }, 20000);
    }

    static void TearDownTestSuite()
    {
        windowManager.reset();
        logFolder.reset();
    }

    // Leaves each test with the whiteboard open under openbox and one dot in each drawing. The
    // order counts: the bar's place over the desktop windows is checked first, as those windows go
    // when the whiteboard opens.
    void SetUp() override
    {
        ASSERT_TRUE(managedInTime) << "openbox did not take the screen: " << windowManager->log();
        DrawingManagerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(activate());
        // openbox stacks an undecorated window that fills the screen in its full-screen band, above every window
        // that only asks to stay on top.
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return barAboveTheDrawing(); }))
            << "framed by openbox, the bar is stacked above the drawing windows";
        // Different places and colours, red at (60, 60) on the desktop and blue at (200, 150) on
        // the whiteboard, so that the two drawings cannot be taken for each other.
        manager().desktopPainter()->startPenCurve(QPoint(60, 60), Qt::red, 6);
        manager().desktopPainter()->finishCurve();
        manager().whiteboardPainter()->startPenCurve(QPoint(200, 150), Qt::blue, 6);
        manager().whiteboardPainter()->finishCurve();
        emit manager().toolBar()->whiteboardClicked();
        ASSERT_NO_FATAL_FAILURE(waitForWhiteboardShownWithItsBar());
    }

    // The supporting window openbox names on the root once it manages the screen.
    static bool managed()
    {
        QString const properties =
            run(QStringLiteral("xprop"), {QStringLiteral("-display"), displayOf(0), QStringLiteral("-root"),
                                          QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        // xprop prints these words when the property holds a window; for a missing property it
        // reports that there is none.
        return properties.contains(QStringLiteral("window id #"));
    }

    void waitForWhiteboardShownWithItsBar()
    {
        // The bar's button reaches the manager on a later turn of the event loop.
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
            // Either object may be missing while the target changes, so both pointers are fetched
            // and tested afresh at every try.
            return manager().whiteboard() && manager().whiteboard()->visualState() == 0 && manager().toolBar() &&
                   manager().toolBar()->window()->isVisible();
        })) << "visual state "
            << (manager().whiteboard() ? manager().whiteboard()->visualState() : -1);
        settle();
    }

    // The bar's frame above the frame of the drawing window of its screen.
    bool barAboveTheDrawing() const
    {
        std::vector<xcb_window_t> const stack = stackOf(0);
        QWidget* const drawing = manager().drawer()->windows().at(0);
        // A drawing window missing from the list gives false here, not a bar that counts as above
        // it.
        return stackIndex(stack, drawing) >= 0 &&
               stackIndex(stack, manager().toolBar()->window()) > stackIndex(stack, drawing);
    }

    // Reads the check box in the bar, which is on while the whiteboard is the target. A bar
    // without one counts as not marked.
    bool whiteboardMarked() const
    {
        auto* const mark = manager().toolBar()->window()->findChild<ui::controls::CheckBox*>();
        return mark && mark->isChecked();
    }

    QString whiteboardId() const { return QString::number(manager().whiteboard()->window()->winId()); }

    // What the screen shows, kept as the picture of that name.
    QImage whiteboardPicture(QString const& name)
    {
        // Goes to the test's own folder first; a second call with the same name replaces the
        // earlier shot.
        QString const shot = QString::fromStdString(folder.str()) + QLatin1Char('/') + name + QStringLiteral(".png");
        run(QStringLiteral("import"),
            {QStringLiteral("-display"), displayOf(0), QStringLiteral("-window"), QStringLiteral("root"), shot});
        QImage const screen(shot);
        test_support::keepPicture(screen, name);
        return screen;
    }

    // One per test, while the three static members below are shared by the suite.
    test_support::TempFolder folder;
    static inline std::unique_ptr<test_support::TempFolder> logFolder;
    static inline std::unique_ptr<test_support::BackgroundProcess> windowManager;
    static inline bool managedInTime = false;
};

TEST_F(DrawingWhiteboardUnderOpenbox, MinimisingHidesTheBarAndRestoringBringsItBack)
{
    EXPECT_TRUE(whiteboardMarked());
    QWidget* const board = manager().whiteboard()->window();
    QRect const placed = board->geometry();
    whiteboardPicture(QStringLiteral("desktop_drawing_whiteboard_openbox_shown"));

    // A connection of the test's own asks the server whether the window is viewable, apart from
    // what Qt believes about it.
    x_windows::Connection x;
    ASSERT_TRUE(x.ok());
    xcb_window_t const id = xcb_window_t(board->winId());
    // A name for the trace and the pictures, and the step that brings the whiteboard back. The
    // loop minimises the window anew before each way, so the second starts from the same position
    // as the first.
    struct Restore
    {
        char const* name;
        std::function<void()> restore;
    };
    Restore const restores[] = {
        // The window manager's own way back, as from its task list.
        {"activated_by_openbox",
         [&] {
             ASSERT_TRUE(test_support::runXdotool({"windowactivate", whiteboardId()}));
         }},
        // "Draw on desktop" chosen again while the window manager keeps the whiteboard minimised.
        {"drawing_activated_again", [&] { manager().activateDrawing(); }},
    };
    for (Restore const& way : restores) {
        SCOPED_TRACE(way.name);
        QString const picture = QStringLiteral("desktop_drawing_whiteboard_openbox_") + QLatin1String(way.name);
        ASSERT_TRUE(test_support::runXdotool({"windowminimize", whiteboardId()}));
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
            return manager().whiteboard()->visualState() == 1 && manager().toolBar() &&
                   !manager().toolBar()->window()->isVisible();
        })) << "minimised, the whiteboard takes its bar with it; visual state "
            << manager().whiteboard()->visualState();
        // openbox unmaps a minimised window, so the server no longer counts it as viewable.
        EXPECT_FALSE(x.isViewable(id));
        // Minimising is not closing: the target and the state stay as they were, and no desktop
        // windows are made.
        EXPECT_EQ(manager().targetType(), ui::desktop::drawing::TargetType::Whiteboard);
        EXPECT_EQ(manager().drawer(), nullptr);
        EXPECT_EQ(manager().state(), 2);
        whiteboardPicture(picture + QStringLiteral("_minimised"));

        way.restore();
        ASSERT_NO_FATAL_FAILURE(waitForWhiteboardShownWithItsBar());
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return x.isViewable(id); }))
            << "the window is on the screen again, not only marked as restored";
        EXPECT_TRUE(whiteboardMarked());
        EXPECT_EQ(board->geometry(), placed) << "it comes back where it was";
        EXPECT_EQ(manager().whiteboard()->window(), board) << "the same window, with its drawing";
        // openbox slides the window back from its icon first.
        QPoint const stroke = board->mapToGlobal(QPoint(200, 150));
        // Each try takes and keeps a new picture under the same name, until the pixel at the
        // stroke is pure blue.
        EXPECT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return whiteboardPicture(picture + QStringLiteral("_restored")).pixelColor(stroke) == Qt::blue; },
            10000))
            << "the whiteboard and its stroke show again";
    }
}

TEST_F(DrawingWhiteboardUnderOpenbox, AClosingRequestGoesBackToTheDesktopAndKeepsBothDrawings)
{
    x_windows::Connection x;
    ASSERT_TRUE(x.ok());
    // SetUp has already gone to the whiteboard, so the count starts at 0 and the close makes it 1.
    QSignalSpy targets(&manager(), &Manager::targetTypeChanged);
    xcb_window_t const board = xcb_window_t(manager().whiteboard()->window()->winId());
    x.close(board);

    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
        return manager().targetType() == ui::desktop::drawing::TargetType::Desktop;
    })) << "closed while drawing, the whiteboard hands over to the desktop";
    settle();
    EXPECT_EQ(targets.count(), 1);
    EXPECT_EQ(manager().state(), 2) << "drawing goes on";
    ASSERT_NE(manager().whiteboard(), nullptr) << "the whiteboard stays, hidden, with its drawing";
    // 2 is hidden: the Whiteboard object lives on, though its window is no longer viewable.
    EXPECT_EQ(manager().whiteboard()->visualState(), 2);
    EXPECT_FALSE(x.isViewable(board));
    ASSERT_NE(manager().drawer(), nullptr);
    for (QWidget* const window : manager().drawer()->windows())
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_NE(manager().toolBar(), nullptr);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return manager().toolBar()->window()->isVisible(); }))
        << "the bar stays over the desktop";
    EXPECT_FALSE(whiteboardMarked());
    EXPECT_EQ(drawnAt(QPoint(60, 60)), QColor(Qt::red));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return barAboveTheDrawing(); }))
        << "the bar is stacked above the drawing windows made since";
    whiteboardPicture(QStringLiteral("desktop_drawing_whiteboard_openbox_closed"));

    // Back to the whiteboard: its window and its drawing again, the mark on.
    emit manager().toolBar()->whiteboardClicked();
    ASSERT_NO_FATAL_FAILURE(waitForWhiteboardShownWithItsBar());
    EXPECT_EQ(manager().targetType(), ui::desktop::drawing::TargetType::Whiteboard);
    // The second report since the spy was made: to the desktop, then back.
    EXPECT_EQ(targets.count(), 2);
    EXPECT_EQ(manager().drawer(), nullptr);
    EXPECT_TRUE(whiteboardMarked());
    EXPECT_TRUE(manager().whiteboardPainter()->hasUndo());
    QPoint const stroke = manager().whiteboard()->window()->mapToGlobal(QPoint(200, 150));
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            return whiteboardPicture(QStringLiteral("desktop_drawing_whiteboard_openbox_reopened"))
                       .pixelColor(stroke) == Qt::blue;
        },
        10000))
        << "the whiteboard's own stroke shows again";

    // Closed once more and drawing switched off while it is hidden: nothing is left over.
    x.close(xcb_window_t(manager().whiteboard()->window()->winId()));
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return manager().targetType() == ui::desktop::drawing::TargetType::Desktop; }));
    manager().deactivateDrawing();
    settle();
    // Switching off happens here with the desktop as the target and the whiteboard hidden, and the
    // hidden one is dropped along with the bar.
    EXPECT_EQ(manager().state(), 0);
    EXPECT_EQ(manager().whiteboard(), nullptr);
    EXPECT_EQ(manager().toolBar(), nullptr);
}

// The tool bar's own buttons and its balloon, clicked as the pointer does.
class DrawingToolBarTest : public DrawingManagerTest
{
protected:
    void SetUp() override
    {
        DrawingManagerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(activate());
    }

    QWidget* bar() const { return manager().toolBar()->window(); }

    // The tool buttons in the bar's order: arrow, pen, text, stamp, marker, eraser.
    QList<ui::controls::BaseButton*> toolButtons() const
    {
        // Gathers flat and drop-down buttons at any depth below the bar, puts them in order from
        // left to right and keeps the first six. The button for the menu lies further right.
        QList<ui::controls::BaseButton*> buttons;
        for (QObject* const child : bar()->findChildren<QObject*>())
            if (auto* const button = dynamic_cast<ui::controls::BaseButton*>(child);
                button &&
                (dynamic_cast<ui::controls::FlatButton*>(child) || dynamic_cast<ui::controls::DropDownButton*>(child)))
                buttons.append(button);
        // findChildren follows the tree of objects, not the layout. x() is relative to the parent,
        // so the order holds for buttons with the same parent.
        std::sort(buttons.begin(), buttons.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        return buttons.mid(0, 6);
    }

    // Clicks through the X server at a point given in the widget's own coordinates. The click goes
    // to screen 0, so the widget has to be on the primary screen.
    void clickAt(QWidget* widget, QPoint const& at)
    {
        QPoint const global = widget->mapToGlobal(at);
        ASSERT_TRUE(test_support::runXdotool(
            {"mousemove", "--screen", "0", QString::number(global.x()), QString::number(global.y()), "click", "1"}));
        settle();
    }
};

TEST_F(DrawingToolBarTest, TheChosenToolsButtonIsMarkedOnceTheChangeIsDelivered)
{
    QList<ui::controls::BaseButton*> const buttons = toolButtons();
    ASSERT_EQ(buttons.size(), 6);
    EXPECT_EQ(buttons.at(0)->activatedStateId(), 1) << "the arrow is chosen at first";
    // Two changes before any event is run: just the last may show afterwards.
    manager().toolSettings()->setTool(Tool::Pen);
    manager().toolSettings()->setTool(Tool::Marker);
    EXPECT_EQ(buttons.at(0)->activatedStateId(), 1) << "nothing moves before the notification is delivered";
    settle();
    // The marker is fifth in the bar's order; the pen chosen in between leaves no mark.
    int const wanted[] = {0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(buttons.at(i)->activatedStateId(), wanted[i]) << "button " << i;

    // A click on the eraser chooses it.
    clickAt(buttons.at(5), buttons.at(5)->rect().center());
    EXPECT_EQ(manager().toolSettings()->tool(), Tool::Eraser);

    // Without a stamp chosen yet, the stamp button opens the stamp panel instead of choosing the tool.
    clickAt(buttons.at(3), buttons.at(3)->rect().center());
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return manager().toolBar()->shownPanel() != nullptr; }));
    EXPECT_NE(qobject_cast<ui::desktop::drawing::StampPanel*>(manager().toolBar()->shownPanel()), nullptr);
    // The tool chosen by the click before is kept, as opening the panel is not yet a choice.
    EXPECT_EQ(manager().toolSettings()->tool(), Tool::Eraser);
}

TEST_F(DrawingToolBarTest, ThePensArrowOpensItsPanelWithTheCurrentColourAndWidth)
{
    // Button 1 is the pen. The cast gives access to the arrow's place and yields null if the
    // button is not a drop-down one.
    auto* const pen = dynamic_cast<ui::controls::DropDownButton*>(toolButtons().at(1));
    ASSERT_NE(pen, nullptr);
    manager().toolSettings()->setColor(QColor(0, 128, 255));
    double const max = manager().desktopPainter()->maxPenWeight();
    manager().toolSettings()->setWeight(max / 4);

    QRect icon;
    QRect arrow;
    // Fills in where the icon and the arrow lie inside the button, so that the click lands on the
    // arrow and not on the icon.
    pen->getIconsGeometries(pen->contentsRect(), false, icon, arrow);
    clickAt(pen, arrow.center());
    EXPECT_EQ(manager().toolSettings()->tool(), Tool::Pen) << "the click on the arrow is a click on the pen too";
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return manager().toolBar()->shownPanel() != nullptr; }));
    auto* const panel = qobject_cast<ui::desktop::drawing::PenPanel*>(manager().toolBar()->shownPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->color(), QColor(0, 128, 255));

    // The panel reports a fraction: 0.5 of max is max / 2, up from the max / 4 set before.
    emit panel->penWidthChanged(0.5f);
    EXPECT_DOUBLE_EQ(manager().toolSettings()->weight(), max / 2) << "the width is a fraction of the heaviest pen";
    emit panel->colorSelected(QColor(10, 20, 30, 200));
    EXPECT_EQ(manager().toolSettings()->color(), QColor(10, 20, 30, 200));
}

TEST_F(DrawingToolBarTest, AStampChosenInItsPanelSelectsTheStampToolAndClosesTheBalloon)
{
    QList<ui::controls::BaseButton*> const buttons = toolButtons();
    clickAt(buttons.at(3), buttons.at(3)->rect().center());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return manager().toolBar()->shownPanel() != nullptr; }));
    auto* const panel = qobject_cast<ui::desktop::drawing::StampPanel*>(manager().toolBar()->shownPanel());
    ASSERT_NE(panel, nullptr);
    // Default settings are enough, as the choice itself is under test. The signal stands for a
    // click on a stamp in the panel.
    emit panel->stampSelected(core::video::paint::StampSettings());
    EXPECT_EQ(manager().toolSettings()->tool(), Tool::Stamp);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return manager().toolBar()->shownPanel() == nullptr; }));
}

TEST_F(DrawingToolBarTest, TheMoreMenuOffersSaveOnlyWhenThereIsSomethingToSave)
{
    QList<ui::controls::BaseButton*> buttons;
    for (QObject* const child : bar()->findChildren<QObject*>())
        if (auto* const button = dynamic_cast<ui::controls::FlatButton*>(child))
            buttons.append(button);
    std::sort(buttons.begin(), buttons.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    // The second flat button from the right opens the menu; drop-down buttons were not gathered
    // and do not count.
    ui::controls::BaseButton* const more = buttons.at(buttons.size() - 2);
    // Returns -1 while another panel or none is shown, otherwise the number of visible menu
    // entries. That keeps a menu that has not opened yet apart from one with nothing in it.
    auto const saveShown = [&] {
        auto* const menu = qobject_cast<ui::desktop::drawing::MenuPanel*>(manager().toolBar()->shownPanel());
        if (!menu)
            return -1;
        int shown = 0;
        for (auto* const entry : menu->findChildren<QWidget*>())
            if (dynamic_cast<ui::desktop::drawing::MenuPanel::MenuButton*>(entry) && entry->isVisible())
                ++shown;
        return shown;
    };
    clickAt(more, more->rect().center());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return saveShown() >= 0; }));
    EXPECT_EQ(saveShown(), 1) << "Open File alone for an empty drawing";

    // A click outside closes the balloon; with a drawing, the next opening offers to save it.
    ASSERT_TRUE(test_support::runXdotool({"mousemove", "--screen", "0", "600", "900", "click", "1"}));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return manager().toolBar()->shownPanel() == nullptr; }));
    manager().desktopPainter()->startPenCurve(QPoint(10, 10), Qt::red, 4);
    manager().desktopPainter()->finishCurve();
    clickAt(more, more->rect().center());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return saveShown() >= 0; }));
    EXPECT_EQ(saveShown(), 2) << "Open File and Save File";
}

TEST_F(DrawingToolBarTest, ABarTheUserMovedKeepsItsPlaceAndAnotherScreenCentresIt)
{
    ui::desktop::drawing::ToolBar& toolBar = *manager().toolBar();
    bar()->move(40, 300);
    // Hidden and shown again on the same screen, the bar must not be centred anew.
    toolBar.hide();
    toolBar.show(QGuiApplication::primaryScreen());
    settle();
    EXPECT_EQ(bar()->pos(), QPoint(40, 300));

    QScreen* const second = QGuiApplication::screens().at(1);
    toolBar.hide();
    toolBar.show(second);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar()));
    EXPECT_EQ(bar()->windowHandle()->screen(), second);
    QRect const available = second->availableGeometry();
    // The place chosen on the first screen is not carried over: the same centring rule as at the
    // start applies, from the second screen's own size.
    EXPECT_EQ(bar()->pos(),
              QPoint(available.left() + (available.width() - bar()->sizeHint().width()) / 2, available.top() + 58));
}

// Open File and Save File of the tool bar, with the file dialog answered through the X server.
class DrawingFilesTest : public DrawingManagerTest
{
protected:
    void SetUp() override
    {
        DrawingManagerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(activate());
    }

    test_support::TempFolder folder;
};

TEST_F(DrawingFilesTest, OpenFileCentresAPictureMadeByImageMagick)
{
    QString const path = QString::fromStdString(folder.str()) + QStringLiteral("/blue.png");
    run(QStringLiteral("convert"),
        {QStringLiteral("-size"), QStringLiteral("41x31"), QStringLiteral("xc:#0000FF"), path});
    test_support::FileDialogAnswer answer;
    // Set going before openFile(), as the dialog has to be answered while that call is still
    // running. The returned value is held until the end of the test, and answered tells whether
    // the dialog was met at all.
    auto const answering = test_support::answerFileDialog(path, answer);
    manager().toolBar()->openFile();
    ASSERT_TRUE(answer.answered);

    // (1280 - 1) / 2 - (41 - 1) / 2 = 619 and (1024 - 1) / 2 - (31 - 1) / 2 = 496.
    EXPECT_EQ(drawnAt(QPoint(619, 496)), QColor(Qt::blue));
    // The last pixel of the picture: 619 + 40 and 496 + 30. The two checks after it look just
    // outside, one pixel to the left and one past the lower right corner.
    EXPECT_EQ(drawnAt(QPoint(659, 526)), QColor(Qt::blue));
    EXPECT_EQ(drawnAt(QPoint(618, 496)).alpha(), 0);
    EXPECT_EQ(drawnAt(QPoint(660, 527)).alpha(), 0);
}

namespace {

// The checksum PNG asks for, computed bit by bit without a table. It starts with all bits set and
// is inverted at the end, so no bytes at all give 0.
std::uint32_t crc32(QByteArray const& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char const byte : bytes) {
        // char may be signed; without the cast a byte such as 0x89 would spread ones into the
        // upper 24 bits.
        crc ^= static_cast<std::uint8_t>(byte);
        // The bracket is all ones when the lowest bit is set and 0 otherwise, so the polynomial is
        // mixed in just for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Highest byte first, as PNG stores numbers: 60000 is 0xEA60 and becomes 00 00 EA 60.
void appendBigEndian(QByteArray& to, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        to.append(char((value >> shift) & 0xFF));
}

// Takes the four letters of the type and the data in one piece. The length counts the data alone,
// hence the minus 4, while the checksum covers both. For IEND the length is 0; fewer than four
// bytes would make it wrap around.
void appendChunk(QByteArray& png, QByteArray const& typeAndData)
{
    appendBigEndian(png, std::uint32_t(typeAndData.size() - 4));
    png.append(typeAndData);
    appendBigEndian(png, crc32(typeAndData));
}

// A PNG of a few hundred bytes whose header declares a picture of the size, with the start of its picture data
// after it: 60,000 x 60,000 would take 13 GiB decoded.
QByteArray pngDeclaring(std::uint32_t width, std::uint32_t height)
{
    QByteArray header("IHDR");
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    // The count is given because the zero bytes would otherwise end the text early.
    header.append("\x08\x06\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, header);
    // qCompress puts the length in front of the zlib stream.
    appendChunk(png, QByteArray("IDAT") + qCompress(QByteArray(4096, '\0')).mid(4));
    appendChunk(png, QByteArray("IEND"));
    return png;
}

} // namespace

TEST_F(DrawingFilesTest, PicturesThatCannotBeOpenedLeaveTheDrawingAlone)
{
    QString const real = QString::fromStdString(folder.str()) + QStringLiteral("/real.png");
    run(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("64x64"), QStringLiteral("plasma:"), real});
    QFile source(real);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray const whole = source.readAll();
    // A file name, the bytes to write and a part of the line expected in the log, which shows that
    // the picture was refused for the right reason.
    struct Case
    {
        char const* name;
        QByteArray bytes;
        char const* logged;
    };
    // The wide case has 16385, one more than the 16384 allowed, and a height well inside the
    // limit, so one side alone is enough to refuse it.
    Case const cases[] = {
        {"text.png", QByteArray("just words, no picture\n"), "is no readable picture"},
        {"truncated.png", whole.left(whole.size() / 3), "is no readable picture"},
        // Refused from the header alone, before a byte of the picture is decoded.
        {"huge.png", pngDeclaring(60000, 60000), "declares 60000x60000, over 16384 a side"},
        {"wide.png", pngDeclaring(16385, 10), "declares 16385x10"},
    };
    for (Case const& c : cases) {
        QString const path = QString::fromStdString(folder.str()) + QLatin1Char('/') + QLatin1String(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        bool refused = false;
        std::string const logged =
            test_support::textLoggedBy([&] { refused = ui::desktop::drawing::readDrawingImage(path).isNull(); });
        EXPECT_TRUE(refused) << c.name;
        EXPECT_NE(logged.find(c.logged), std::string::npos) << c.name << ": " << logged;
    }
    EXPECT_FALSE(ui::desktop::drawing::readDrawingImage(real).isNull()) << "a real picture still opens";

    // The same refusal by way of the tool bar: huge.png was written by the loop above.
    test_support::FileDialogAnswer answer;
    auto const answering =
        test_support::answerFileDialog(QString::fromStdString(folder.str()) + QStringLiteral("/huge.png"), answer);
    manager().toolBar()->openFile();
    ASSERT_TRUE(answer.answered);
    EXPECT_TRUE(manager().desktopPainter()->isEmpty());
    EXPECT_FALSE(manager().desktopPainter()->hasUndo());
}

TEST_F(DrawingFilesTest, SaveFileWritesTheDesktopsSizeTransparentWhereNothingIsDrawn)
{
    manager().desktopPainter()->startPenCurve(QPoint(100, 100), Qt::red, 8);
    manager().desktopPainter()->addPoint(QPoint(200, 100));
    manager().desktopPainter()->finishCurve();

    // A name without a suffix is saved as PNG all the same.
    test_support::FileDialogAnswer answer;
    auto const answering =
        test_support::answerFileDialog(QString::fromStdString(folder.str()) + QStringLiteral("/drawing"), answer);
    manager().toolBar()->saveFile();
    ASSERT_TRUE(answer.answered);
    QString const saved = QString::fromStdString(folder.str()) + QStringLiteral("/drawing.png");
    ASSERT_TRUE(QFile::exists(saved));

    QSize const desktop = QApplication::desktop()->geometry().size();
    EXPECT_EQ(desktop, QSize(1280, 1024));
    // ImageMagick reads the file independently of Qt and prints width, height, whether there is an
    // alpha channel, and the alpha at (10, 10) and (150, 100), where 0 is transparent and 1 is
    // opaque.
    QString const facts =
        run(QStringLiteral("identify"),
            {QStringLiteral("-format"), QStringLiteral("%w %h %A %[fx:p{10,10}.a] %[fx:p{150,100}.a]"), saved});
    EXPECT_EQ(facts.toStdString(), "1280 1024 True 0 1");
    QImage const image(saved);
    EXPECT_EQ(image.pixelColor(150, 100), QColor(Qt::red));
}

// The warning itself is shown over the main window, which this test has not; what it names is logged with it.
TEST_F(DrawingFilesTest, AFailedSaveIsLoggedWithThePath)
{
    manager().desktopPainter()->startPenCurve(QPoint(100, 100), Qt::red, 8);
    manager().desktopPainter()->finishCurve();

    // Nothing can be made in /proc, not even by root.
    test_support::FileDialogAnswer answer;
    auto const answering = test_support::answerFileDialog(QStringLiteral("/proc/drawing"), answer);
    // The log is captured around the whole of saveFile(), in which the dialog is answered and the
    // write fails.
    std::string const logged = test_support::textLoggedBy([&] { manager().toolBar()->saveFile(); });
    ASSERT_TRUE(answer.answered);
    // The logged path is the chosen name with .png added, so the suffix is settled before the
    // failure is reported.
    EXPECT_NE(logged.find("could not save /proc/drawing.png"), std::string::npos) << logged;
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/drawing.png")));
}

} // namespace drawing_test
