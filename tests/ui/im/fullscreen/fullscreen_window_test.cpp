// The call window of B's call on the signed-in engine: one window per call line, the program's own picture in the
// bottom-left corner only while the picture area is large enough, full screen by double click and the full-screen
// key with the bar's mode following, the bar that never hides while the call connects, closing that keeps the call
// and hanging up from the window's bar.

#include "tests/support/test_main.h"
#include "tests/ui/im/fullscreen/fullscreen_fixture.h"
#include "ui/im/outside_text.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

using ui::im::video_call::ControlPanel;

class FullscreenCallWindow : public FullscreenFixture
{
};

TEST_F(FullscreenCallWindow, OneWindowPerCallBroughtBackWhenAskedAgain)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    Window* const first = window();
    EXPECT_EQ(manager->windowCount(), 1);
    EXPECT_EQ(area(), QSize(px(704), px(396)));
    EXPECT_EQ(first->minimumSize(), QSize(px(336), px(189)));
    EXPECT_EQ(first->windowTitle(), ui::im::isolatedText(QString::fromLatin1(kBName)));

    first->showMinimized();
    settle();
    manager->showInFullscreenWindow(kB, contactB());
    settle();
    EXPECT_EQ(window(), first);
    EXPECT_EQ(manager->windowCount(), 1);
    EXPECT_FALSE(first->isMinimized());
    EXPECT_TRUE(first->isVisible());
}

TEST_F(FullscreenCallWindow, NothingForAContactWithoutACallLine)
{
    ASSERT_TRUE(signIn());
    manager = std::make_unique<ui::im::video_call::FullscreenManager>(&calls());
    for (int const id : {0, -1, 4242}) {
        manager->showInFullscreenWindow(id, nullptr);
        EXPECT_EQ(manager->windowCount(), 0) << id;
    }
}

// The title follows B's renames; a name's bidirectional controls end with it, and markup stays text.
TEST_F(FullscreenCallWindow, FollowsTheContactsName)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    for (QString const& name :
         {QStringLiteral("Bea S."), QStringLiteral("\u202E") + QStringLiteral("Bea"), QStringLiteral("<b>Bea</b>")}) {
        contactB()->setName(name);
        EXPECT_EQ(window()->windowTitle(), QChar(0x2068) + name + QChar(0x2069)) << name.toStdString();
    }
}

// The peer's picture is noise over the whole area while the call connects; the program's own picture is drawn over
// it in the bottom-left corner (a 16:9 picture fills the 272 x 153 box inside the 24-point margins) exactly while
// the area is at least 704 x 396 points.
TEST_F(FullscreenCallWindow, OwnPictureBottomLeftOnlyWhileTheAreaIsLargeEnough)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    QColor const program(0x2e, 0x9c, 0xa6);
    ASSERT_NO_FATAL_FAILURE(showProgramColor(program));
    ASSERT_TRUE(ownPictureShown()) << "the program's picture reached the window";
    // It is the program's composed output.
    EXPECT_TRUE(ownPictureShows(program)) << "the composed frame shows the program's colour";
    QList<Item> shown = items();
    EXPECT_EQ(shown.at(0).kind, Item::Noise);
    EXPECT_FALSE(shown.at(0).rect.isValid()) << "noise over the whole area";
    EXPECT_EQ(shown.at(1).kind, Item::Sample);
    EXPECT_EQ(shown.at(1).rect, QRectF(px(24), px(396) - px(24) - px(153), px(272), px(153)));

    struct Case
    {
        QSize area;
        bool own;
    };
    Case const cases[] = {
        {{px(703), px(396)}, false},                             // a pixel too narrow
        {{px(704), px(395)}, false},                             // a pixel too low
        {{px(500), px(300)}, false}, {{px(704), px(396)}, true}, // grown back
        {{px(1000), px(600)}, true},
    };
    for (Case const& c : cases) {
        ASSERT_NO_FATAL_FAILURE(resizeArea(c.area));
        shown = items();
        ASSERT_EQ(shown.size(), c.own ? 2 : 1) << c.area.width() << "x" << c.area.height();
        if (c.own)
            EXPECT_EQ(shown.at(1).rect.bottomLeft(), QPointF(px(24), c.area.height() - px(24)));
    }
}

TEST_F(FullscreenCallWindow, DoubleClickAndTheFullScreenKeyToggleFullScreenWithTheBarsMode)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    EXPECT_EQ(bar()->mode(), ControlPanel::ShowOnHover);

    auto const doubleClick = [&] {
        test_support::pointerDoubleClick(bar(), bar()->rect().center());
        settle();
    };
    auto const key = [&](Qt::Key k) {
        QTest::keyClick(window(), k);
        settle();
    };
    struct Step
    {
        char const* what;
        std::function<void()> act;
        bool fullScreen;
    };
    Step const steps[] = {
        {"double click", doubleClick, true},
        {"double click again", doubleClick, false},
        {"F11", [&] { key(Qt::Key_F11); }, true},
        {"Escape is no full-screen key", [&] { key(Qt::Key_Escape); }, true},
        {"F11 again", [&] { key(Qt::Key_F11); }, false},
        {"the bar's button",
         [&] {
             emit bar()->fullscreenClicked();
             settle();
         },
         true},
        {"the bar's button again",
         [&] {
             emit bar()->fullscreenClicked();
             settle();
         },
         false},
    };
    for (Step const& step : steps) {
        step.act();
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return window()->isFullScreen() == step.fullScreen; }))
            << step.what;
        EXPECT_EQ(bar()->mode(), step.fullScreen ? ControlPanel::AutoHide : ControlPanel::ShowOnHover) << step.what;
    }
}

// While the call only connects the bar shows its loading dots, and in full screen it never starts hiding.
TEST_F(FullscreenCallWindow, ConnectingShowsTheLoadingDotsAndNeverHidesTheBar)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    EXPECT_TRUE(bar()->isLoadingAnimationShown());
    window()->showFullScreen();
    settle();
    ASSERT_EQ(bar()->mode(), ControlPanel::AutoHide);
    test_support::moveCursorTo(bar());
    test_support::moveCursorTo(bar(), bar()->rect().center() + QPoint(5, 5));
    settle();
    auto* const hideTimer = bar()->findChild<QTimer*>(QStringLiteral("hideTimer"));
    ASSERT_NE(hideTimer, nullptr);
    EXPECT_FALSE(hideTimer->isActive());
    EXPECT_NE(bar()->cursor().shape(), Qt::BlankCursor);
}

TEST_F(FullscreenCallWindow, ClosingTheWindowKeepsTheCall)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    QPointer<Window> const closed = window();
    closed->close();
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return closed.isNull(); })) << "deleted later";
    EXPECT_EQ(manager->windowCount(), 0);
    EXPECT_TRUE(calls().isRunning(kB));
    EXPECT_EQ(messaging().callState(kB), core::facade::Messaging::CallWaiting);

    // Asked again, a new window shows the call.
    manager->showInFullscreenWindow(kB, contactB());
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(manager->windowCount(), 1);
}

// The hang-up button can be used while the call connects: the call ends for the peer; the window stays, with noise
// and no own hang-up button, until the line returns to no call.
TEST_F(FullscreenCallWindow, HangingUpWhileConnectingEndsTheCall)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    auto* const hangup = bar()->findChild<QWidget*>(QStringLiteral("hangupButton"));
    ASSERT_NE(hangup, nullptr);
    test_support::moveCursorTo(bar());
    settle();
    ASSERT_TRUE(hangup->isVisible());
    test_support::pointerClick(hangup);
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return messaging().callState(kB) == core::facade::Messaging::CallFinished; }, 10000));
    EXPECT_FALSE(calls().isRunning(kB));
    ASSERT_NE(window(), nullptr) << "an ended call keeps its window until the line is idle";
    // The window hears of the end a turn after the messaging facade does.
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !bar()->isLoadingAnimationShown(); }));
    EXPECT_EQ(items().at(0).kind, Item::Noise);
}

// An ended call keeps its window, with noise, until the line returns to no call 30 s later; the window then closes
// by itself and the manager lets it go.
TEST_F(FullscreenCallWindow, ClosesItselfWhenTheLineReturnsToNoCall)
{
    ASSERT_NO_FATAL_FAILURE(openWindow(true));
    QPointer<Window> const open = window();
    QSignalSpy closed(open.data(), &Window::closed);
    ASSERT_TRUE(endCallOfB());
    settle();
    ASSERT_FALSE(open.isNull());
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(items().at(0).kind, Item::Noise);
    EXPECT_EQ(closed.count(), 0);

    callTime->advance(std::chrono::milliseconds(29000));
    settle();
    ASSERT_FALSE(open.isNull()) << "still showing the ended call";

    callTime->advance(std::chrono::milliseconds(1000));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return open.isNull(); })) << "closed and deleted";
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(manager->windowCount(), 0);
}

} // namespace
} // namespace im_test
