// The live window itself, without an engine: its size and tool bar, the pointer showing and hiding the tool bar,
// dragging by the left button only, and the position it stores and restores.

#include "tests/support/test_main.h"
#include "tests/ui/dialogs/video_overlay/live/live_fixture.h"
#include "ui/dialogs/video_overlay/live_widget.h"
#include "ui/dialogs/video_overlay/live_window.h"
#include "ui/dialogs/video_overlay/overlay_toolbar.h"
#include "ui/dialogs/video_overlay/render_settings.h"
#include "ui/dialogs/video_overlay/view_type/preset_selection_button.h"

#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

VZ_USE_TEST_MAIN(interface_application);

namespace live_window_test {

using namespace live_test;
using ui::dialogs::video_overlay::LiveWindow;
using ui::dialogs::video_overlay::ViewType;

// Builds on LiveTest rather than EngineLiveTest, so no engine root is started and the windows get
// null facades. The pointer's coming and going is sent as events straight to the window;
// sendEvent() delivers at once, so a check may follow on the next line.
class OverlayLiveWindow : public LiveTest
{
protected:
    void enter(LiveWindow& window)
    {
        QEnterEvent event(QPointF(10, 10), QPointF(10, 10), window.mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(&window, &event);
    }
    void leave(LiveWindow& window)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&window, &event);
    }
};

TEST_F(OverlayLiveWindow, IsAFramelessTopWindowWithItsToolBarCentredOnTheBottomEdge)
{
    LiveWindow window(nullptr);
    EXPECT_FALSE(window.isVisible()) << "built hidden";
    Qt::WindowFlags const flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    window.showTools();
    settle();
    EXPECT_EQ(window.size(), QSize(420, 260));
    auto* const toolbar = window.toolbar();
    // With a window of 420 by 260 the bar starts at x = 210 less half its own width and at y = 260
    // less its height, so its lower edge lies on the window's.
    EXPECT_EQ(toolbar->geometry(),
              QRect(QPoint(420 / 2 - toolbar->width() / 2, 260 - toolbar->height()), toolbar->size()));
    EXPECT_TRUE(toolbar->isVisible()) << "shown until the pointer first leaves";
    EXPECT_TRUE(window.liveWidget()->useRoundMask());
    window.renderSettings()->setViewType(ViewType::Rectangular);
    EXPECT_FALSE(window.liveWidget()->useRoundMask());

    leave(window);
    EXPECT_FALSE(toolbar->isVisible());
    enter(window);
    EXPECT_TRUE(toolbar->isVisible());

    // The source list open keeps the bar while the pointer is elsewhere; its closing then hides the bar.
    auto* const source = toolbar->sourceButton();
    QTest::mouseClick(source, Qt::LeftButton, Qt::NoModifier, source->rect().center());
    settle();
    ASSERT_TRUE(toolbar->isBalloonOpened());
    leave(window);
    EXPECT_TRUE(toolbar->isVisible());
    toolbar->closeBalloon();
    // The bar's hiding is checked only after the closing has had its events and time to run.
    settle();
    EXPECT_FALSE(toolbar->isVisible());
    // Closed with the pointer inside, the bar stays.
    enter(window);
    QTest::mouseClick(source, Qt::LeftButton, Qt::NoModifier, source->rect().center());
    settle();
    toolbar->closeBalloon();
    settle();
    EXPECT_TRUE(toolbar->isVisible());
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible()) << "only the strip window hides it";
    window.hideTools();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(OverlayLiveWindow, DragsWithTheLeftButtonAndStoresItsPlaceOnEveryLeftRelease)
{
    LiveWindow window(nullptr);
    // Comes before the position is read or stored through getValue() and setValue().
    window.initIntoSettings();
    window.move(100, 100);
    window.show();
    settle();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Read back after the window is exposed instead of taken as (100, 100); every later
    // expectation is relative to it.
    QPoint const start = window.pos();

    // Another button moves nothing.
    QTest::mousePress(&window, Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
    // Both the cursor and the event report the new point, 50 pixels right and down of the press,
    // so the window stays only because the button is the wrong one.
    QCursor::setPos(window.mapToGlobal(QPoint(80, 90)));
    QMouseEvent moved(QEvent::MouseMove, QPointF(80, 90), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &moved);
    QTest::mouseRelease(&window, Qt::RightButton, Qt::NoModifier, QPoint(80, 90));
    EXPECT_EQ(window.pos(), start);
    EXPECT_FALSE(window.getValue(LiveWindow::positionField).isValid()) << "nothing stored yet";

    // A left click without a move stores where the window is.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    EXPECT_EQ(window.getValue(LiveWindow::positionField).toPoint(), start);

    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    // The press was at (30, 40) and the cursor now stands at (80, 60) of the window's old place,
    // so the window must move by (50, 20). The event carries the same point in window coordinates.
    QCursor::setPos(start + QPoint(30 + 50, 40 + 20));
    QMouseEvent drag(QEvent::MouseMove, QPointF(80, 60), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drag);
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(80, 60));
    EXPECT_EQ(window.pos(), start + QPoint(50, 20));
    EXPECT_EQ(window.getValue(LiveWindow::positionField).toPoint(), start + QPoint(50, 20));
}

// Calls the static placing function with made-up screens, so neither a window nor the real screen
// takes part.
TEST(OverlayLivePlacement, AStoredPlaceIsKeptOnAScreenOrPushedIntoOne)
{
    QSize const size(420, 260);
    // The second screen covers x from 1280 to 2303 and y from 0 to 767.
    QList<QRect> const twoSideBySide{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1024, 768)};
    QList<QRect> const twoAtTheOrigin{QRect(0, 0, 1280, 1024), QRect(0, 0, 1024, 768)};
    struct Case
    {
        char const* name;
        QList<QRect> screens;
        QPoint stored;
        std::optional<QPoint> placed;
    };
    // A place is pushed in by the least needed: at x = 1100 a width of 420 would pass the first
    // screen's end, so x becomes 1280 - 420 = 860, though more of the window lay on the second
    // screen. At y = 600 on the second screen the result is 768 - 260 = 508. For two screens at
    // one origin the larger one sets the limits, giving (860, 764). A window that touches no
    // screen gets no place at all.
    Case const cases[] = {
        {"inside the first screen", twoSideBySide, QPoint(100, 200), QPoint(100, 200)},
        {"inside the second screen", twoSideBySide, QPoint(1400, 100), QPoint(1400, 100)},
        {"across both, its corner on the first", twoSideBySide, QPoint(1100, 100), QPoint(860, 100)},
        {"across both, its corner on the second", twoSideBySide, QPoint(1290, 600), QPoint(1290, 508)},
        {"whole on the larger of two screens at one place", twoAtTheOrigin, QPoint(700, 500), QPoint(700, 500)},
        {"beyond both screens at one place", twoAtTheOrigin, QPoint(1100, 900), QPoint(860, 764)},
        {"above and left of the first, touching it", twoSideBySide, QPoint(-100, -50), QPoint(0, 0)},
        {"below the second, touching nothing", twoSideBySide, QPoint(1400, 900), std::nullopt},
        {"far away", twoSideBySide, QPoint(-5000, -5000), std::nullopt},
        {"no screen at all", {}, QPoint(10, 10), std::nullopt},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LiveWindow::placedOnScreens(c.stored, size, c.screens), c.placed);
    }
}

TEST_F(OverlayLiveWindow, RestoresItsStoredPlaceAndTakesAStoredValueOfAnotherTypeAsTheOrigin)
{
    QRect const screen = QGuiApplication::primaryScreen()->geometry();
    struct Case
    {
        char const* name;
        QVariant stored;
        QPoint expected;
    };
    // QRect::right() is the last column inside the screen, so one is added before the width of 420
    // is taken off. A text does not convert to a point, and toPoint() then gives (0, 0).
    Case const cases[] = {
        {"on the screen", QPoint(40, 30), QPoint(40, 30)},
        {"off its right edge", QPoint(screen.right() - 100, 30), QPoint(screen.right() + 1 - 420, 30)},
        {"a text", QStringLiteral("here"), QPoint(0, 0)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The first window only writes the value and is gone at the end of the inner block; the id
        // alone carries over, so the second window must get its place from the settings.
        int id = -1;
        {
            LiveWindow stored(nullptr);
            stored.initIntoSettings();
            ASSERT_TRUE(stored.setValue(LiveWindow::positionField, c.stored));
            id = stored.ID();
        }
        LiveWindow window(nullptr);
        // Starts away from every expected place, so that even the origin can only come from
        // load().
        window.move(300, 300);
        window.load(id);
        EXPECT_EQ(window.pos(), c.expected);
    }
    // Nothing stored: the window stays where it is.
    LiveWindow fresh(nullptr);
    fresh.move(300, 300);
    fresh.initIntoSettings();
    EXPECT_EQ(fresh.pos(), QPoint(300, 300));
}

} // namespace live_window_test
