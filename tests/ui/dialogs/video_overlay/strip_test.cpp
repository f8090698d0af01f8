// The Overlay Mode strip on an X display: where it docks, when it slides in and out, where it goes when dragged and
// dropped, the place it keeps, the live window it opens, and the engine's composing while it shows.

#include "libcore/video/interfaces/i_core.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/video_overlay/strip_fixture.h"
#include "tests/ui/main/window/window_fixture.h"
#include "ui/controls/balloon.h"
#include "ui/dialogs/video_overlay/buttons/audio_button.h"
#include "ui/dialogs/video_overlay/buttons/record_button.h"
#include "ui/dialogs/video_overlay/buttons/stream_button.h"
#include "ui/dialogs/video_overlay/buttons/tool_button.h"
#include "ui/dialogs/video_overlay/live_window.h"
#include "ui/dialogs/video_overlay/microphones_view.h"
#include "ui/dialogs/video_overlay/preset_list.h"
#include "ui/dialogs/video_overlay/rtmp_list.h"

#include <QSignalSpy>
#include <QVBoxLayout>

VZ_USE_TEST_MAIN(interface_application);

namespace strip_test {

using ui::dialogs::video_overlay::LiveWindow;
using ui::dialogs::video_overlay::Tabs;

TEST_F(StripTest, NothingIsBuiltBeforeTheFirstShowAndTheToggleFollowsTheStrip)
{
    make();
    overlay->hideTools();
    EXPECT_EQ(overlay->stripWindow(), nullptr);
    EXPECT_TRUE(overlay->isHidden());

    overlay->toggleTools();
    ASSERT_NE(overlay->stripWindow(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay->stripWindow()));
    EXPECT_FALSE(overlay->isHidden());
    overlay->toggleTools();
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_FALSE(overlay->stripWindow()->isVisible());
}

TEST_F(StripTest, StartsDockedLeftCentredAndCollapsesToFivePointsAfterThePointerLeaves)
{
    show();
    Qt::WindowFlags const flags = overlay->stripWindow()->windowFlags();
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    // Revealed by the first show, then collapsed again since the pointer is elsewhere.
    ASSERT_TRUE(placedAt(dockedLeft(centredY(), true))) << "at " << placed().x() << "," << placed().y();
    ASSERT_TRUE(placedAt(dockedLeft(centredY(), false)));

    // The pointer at the screen edge meets the collapsed strip, which slides out.
    movePointer(QPoint(0, centredY() + stripSize().height() / 2));
    ASSERT_TRUE(placedAt(dockedLeft(centredY(), true)));

    QElapsedTimer sinceLeaving;
    sinceLeaving.start();
    movePointer(QPoint(900, 700));
    ASSERT_TRUE(placedAt(dockedLeft(centredY(), false)));
    // 500 ms of waiting, then 240 ms of sliding in.
    EXPECT_GE(sinceLeaving.elapsed(), 700);
}

TEST_F(StripTest, AnOpenBalloonKeepsTheStripOutUntilItCloses)
{
    show();
    movePointer(QPoint(2, centredY() + stripSize().height() / 2));
    ASSERT_TRUE(placedAt(dockedLeft(centredY(), true)));
    QSignalSpy active(&tabs(), &Tabs::activeChanged);
    clickAt(centreOf(tabs().presetsButton()));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return tabs().hasActiveTab(); }));
    EXPECT_EQ(tabs().balloon()->contentWidget(), static_cast<QWidget*>(tabs().presetList()));

    movePointer(QPoint(1100, 950));
    EXPECT_FALSE(placedAt(dockedLeft(centredY(), false), 1500)) << "collapsed with the balloon open";
    EXPECT_EQ(placed(), dockedLeft(centredY(), true));

    tabs().balloon()->hide();
    EXPECT_FALSE(tabs().hasActiveTab());
    ASSERT_TRUE(placedAt(dockedLeft(centredY(), false)));
    EXPECT_EQ(active.count(), 2);
}

TEST_F(StripTest, DroppedNearAScreenEdgeItDocksThereElsewhereItFloatsAndTheDropIsStored)
{
    show();
    int const width = stripSize().width();
    int const height = stripSize().height();
    movePointer(QPoint(2, centredY() + height / 2));
    ASSERT_TRUE(placedAt(dockedLeft(centredY(), true)));

    struct Drop
    {
        char const* where;
        // Where the grip's centre is dropped, as an offset from the strip's place.
        QPoint strip;
        QRect revealed;
        bool collapses;
    };
    // 10 points plus the strip's width from an edge still docks; the grip sits at the strip's top.
    Drop const drops[] = {
        {"far from the edges", QPoint(600, 300), QRect(600, 300, width, height), false},
        {"near the right edge", QPoint(1280 - width - 4, 200), QRect(1280 - width, 200, width, height), true},
        {"in the middle again", QPoint(500, 400), QRect(500, 400, width, height), false},
        {"near the left edge", QPoint(width + 3, 100), QRect(0, 100, width, height), true},
    };
    for (Drop const& drop : drops) {
        SCOPED_TRACE(drop.where);
        QRect const now = placed();
        QPoint const grip = centreOf(tabs().dragHandle()) - now.topLeft();
        dragGripTo(drop.strip + grip);
        ASSERT_TRUE(placedAt(drop.revealed)) << "at " << placed().x() << "," << placed().y();
        // The drop is kept: the anchor where the strip was let go.
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return StoredStrip().getValue(positionField).toPoint().y() == drop.revealed.y(); }));

        movePointer(QPoint(900, 700));
        QRect const collapsed = drop.revealed.left() == 0 ? dockedLeft(drop.revealed.top(), false)
                                                          : dockedRight(drop.revealed.top(), false);
        if (drop.collapses) {
            EXPECT_TRUE(placedAt(collapsed));
        } else {
            EXPECT_FALSE(placedAt(QRect(drop.revealed.topLeft(), QSize(5, height)), 1200))
                << "a floating strip collapsed";
            EXPECT_EQ(placed(), drop.revealed);
        }
        // Out again for the next drag.
        movePointer(drop.collapses ? QPoint(drop.revealed.left() == 0 ? 1 : 1278, drop.revealed.top() + height / 2)
                                   : centreOf(tabs().dragHandle()));
        ASSERT_TRUE(placedAt(drop.revealed));
    }
}

TEST_F(StripTest, AStoredPlaceIsRestoredWithinTheDesktopAndAnythingElseGivesTheDefault)
{
    struct Case
    {
        char const* what;
        QVariant stored;
        // The revealed strip; a null rectangle: the default place, docked left and centred.
        std::function<QRect(QSize)> revealed;
    };
    Case const cases[] = {
        {"a point on the screen", QPoint(400, 300), [](QSize s) { return QRect(QPoint(400, 300), s); }},
        {"beyond the bottom right", QPoint(5000, 5000),
         [](QSize s) { return QRect(QPoint(1280 - s.width(), 1024 - s.height()), s); }},
        {"left of the screen", QPoint(-300, 20), [](QSize s) { return QRect(QPoint(0, 20), s); }},
        {"above the screen", QPoint(700, -90), [](QSize s) { return QRect(QPoint(700, 0), s); }},
        {"a text", QStringLiteral("400,300"), nullptr},
        {"a number", 42, nullptr},
    };
    for (Case const& test : cases) {
        SCOPED_TRACE(test.what);
        StoredStrip().setValue(positionField, test.stored);
        show();
        QRect const expected = test.revealed ? test.revealed(stripSize()) : dockedLeft(centredY(), true);
        EXPECT_TRUE(placedAt(expected)) << "at " << placed().x() << "," << placed().y() << " " << placed().width();
        application->setVideoOverlay(nullptr);
        overlay.reset();
    }
}

TEST_F(StripTest, TheLiveWindowFirstOpensAt930By510AndItsButtonShowsAndHidesIt)
{
    show();
    LiveWindow* const live = overlay->liveWindow();
    ASSERT_NE(live, nullptr);
    EXPECT_FALSE(live->isVisible());
    revealUnderPointer();

    clickAt(centreOf(tabs().liveWindowButton()));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return live->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(live));
    EXPECT_EQ(live->pos(), QPoint(930, 510));
    EXPECT_EQ(live->size(), QSize(420, 260));
    EXPECT_TRUE(x_windows::waitUntil(
        [&] {
            return x_windows::windowInfo(static_cast<xcb_window_t>(live->winId())).geometry ==
                   QRect(930, 510, 420, 260);
        },
        5000));
    EXPECT_EQ(tabs().liveWindowButton()->activatedStateId(), 1);

    // A second press within the double-click time is a double click, which is no click of the button.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    clickAt(centreOf(tabs().liveWindowButton()));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !live->isVisible(); }));
    EXPECT_EQ(tabs().liveWindowButton()->activatedStateId(), 0);

    // Moved by the user, it opens where it was left.
    live->move(200, 150);
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    clickAt(centreOf(tabs().liveWindowButton()));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return live->isVisible(); }));
    EXPECT_EQ(live->pos(), QPoint(200, 150));

    // Hiding the strip hides the live window with it.
    overlay->hideTools();
    EXPECT_FALSE(live->isVisible());
    EXPECT_EQ(tabs().liveWindowButton()->activatedStateId(), 0);
}

TEST_F(StripTest, WhileTheStripShowsTheEngineComposesWithNoMainWindow)
{
    core::video::ICore* const video = engine->root->videoCore();
    auto framesWithin = [&](int ms) { return window_test::framesWithin(video, ms); };
    // The empty scene's picture changes five times a second while the engine composes: half a second without a
    // change means it does not.
    engine->root->onMainWindowHidden();
    ASSERT_TRUE(QTest::qWaitFor([&] { return framesWithin(500) == 0; }, 5000)) << "nothing needs the frames yet";
    EXPECT_FALSE(engine->facades.outputs().isVideoOverlayVisible());
    show();
    EXPECT_TRUE(engine->facades.outputs().isVideoOverlayVisible());
    EXPECT_GE(framesWithin(1500), 4);
    overlay->hideTools();
    EXPECT_FALSE(engine->facades.outputs().isVideoOverlayVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return framesWithin(500) == 0; }, 5000));
}

TEST_F(StripTest, HiddenRecordAndStreamButtonsLeaveTheirSeparatorOut)
{
    using core::feature::UIHiddenFlag;
    struct Case
    {
        std::initializer_list<UIHiddenFlag> hidden;
        bool record;
        bool stream;
        int separators;
    };
    Case const cases[] = {
        {{}, true, true, 3},
        {{UIHiddenFlag::HideRecordButton}, false, true, 3},
        {{UIHiddenFlag::HideRtmpButton}, true, false, 3},
        {{UIHiddenFlag::HideRecordButton, UIHiddenFlag::HideRtmpButton}, false, false, 2},
    };
    for (Case const& test : cases) {
        core::feature::HiddenFeatures const hidden(hiding(test.hidden));
        ui::Services withHidden = services;
        withHidden.hiddenFeatures = &hidden;
        Tabs strip(&engine->facades, withHidden);
        SCOPED_TRACE(test.separators);
        EXPECT_EQ(strip.recordButton() != nullptr, test.record);
        EXPECT_EQ(strip.streamButton() != nullptr, test.stream);
        EXPECT_EQ(strip.separatorCount(), test.separators);
        // The column ends with the last button there is.
        QLayout* const column = strip.layout()->itemAt(1)->layout();
        QWidget* const last = column->itemAt(column->count() - 1)->widget();
        QWidget* const expected = test.stream   ? static_cast<QWidget*>(strip.streamButton())
                                  : test.record ? static_cast<QWidget*>(strip.recordButton())
                                                : static_cast<QWidget*>(strip.audioButton());
        EXPECT_EQ(last, expected);
    }
}

TEST_F(StripTest, OneBalloonServesTheThreeListsAndItsClosingClearsEveryMark)
{
    show();
    revealUnderPointer();
    QSignalSpy active(&tabs(), &Tabs::activeChanged);
    clickAt(centreOf(tabs().presetsButton()));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return tabs().hasActiveTab(); }));
    ui::controls::Balloon* const balloon = tabs().balloon();
    EXPECT_EQ(balloon->contentWidget(), static_cast<QWidget*>(tabs().presetList()));
    EXPECT_EQ(tabs().presetsButton()->activatedStateId(), 1);
    EXPECT_EQ(tabs().presetList()->size(), QSize(180, 400));

    // The other buttons' clicks reach the strip straight: a click through the X server would close the balloon, which
    // grabs the pointer, first.
    emit tabs().audioButton()->clicked();
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return balloon->contentWidget() == static_cast<QWidget*>(tabs().microphonesList()); }));
    EXPECT_EQ(tabs().balloon(), balloon);
    EXPECT_TRUE(tabs().audioButton()->isHighlighting());

    emit tabs().streamButton()->clicked(Qt::NoModifier);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return tabs().streamButton()->isHighlighted(); }));
    EXPECT_EQ(balloon->contentWidget(), static_cast<QWidget*>(tabs().rtmpList()));
    EXPECT_TRUE(tabs().hasActiveTab());

    balloon->hide();
    EXPECT_FALSE(tabs().hasActiveTab());
    EXPECT_EQ(tabs().presetsButton()->activatedStateId(), 0);
    EXPECT_FALSE(tabs().audioButton()->isHighlighting());
    EXPECT_FALSE(tabs().streamButton()->isHighlighted());
    EXPECT_EQ(active.count(), 4);
    // Without the application's desktop drawing there is nothing to draw with.
    EXPECT_FALSE(tabs().drawButton()->isEnabled());
}

} // namespace strip_test

namespace strip_test {

TEST_F(StripTest, AListOpenedWhileTheStripSlidesOutStaysBesideItsButton)
{
    show();
    ASSERT_TRUE(placedAt(dockedLeft(centredY(), false)));
    overlay->showTools();
    emit tabs().presetsButton()->clicked(Qt::NoModifier);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return tabs().hasActiveTab(); }));
    ASSERT_TRUE(placedAt(dockedLeft(centredY(), true)));
    QApplication::processEvents();
    QWidget* const button = tabs().presetsButton();
    int const buttonRight = button->mapToGlobal(QPoint(button->width() - 1, 0)).x();
    EXPECT_GT(tabs().balloon()->window()->geometry().left(), buttonRight);
    tabs().balloon()->hide();
}

} // namespace strip_test
