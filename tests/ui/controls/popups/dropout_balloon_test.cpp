#include "tests/support/test_main.h"
#include "ui/controls/dropout_balloon.h"
#include "ui/platform/event/native_mouse_event_tracker.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::controls::helpers::DropoutBalloon;
using ui::platform::event::NativeMouseEventTracker;

// Counts the leaves that reach the widget's own handling.
class Watched : public QWidget
{
public:
    using QWidget::QWidget;
    int leaves = 0;

protected:
    void leaveEvent(QEvent* event) override
    {
        ++leaves;
        QWidget::leaveEvent(event);
    }
};

// A popup window that is open takes the pointer's events, so a widget under it that the pointer leaves hears
// nothing of it: the leave the tracker has to make up for.
class DropoutBalloonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCursor::setPos(780, 580);
        QApplication::processEvents();
        window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        window->setGeometry(100, 100, 300, 200);
        watched = new Watched(window.get());
        watched->setGeometry(50, 50, 80, 40);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        dropout = new DropoutBalloon(watched);
        timer = dropout->findChild<QTimer*>(QStringLiteral("dropoutTimer"));
        tracker = dropout->findChild<NativeMouseEventTracker*>();
        ASSERT_NE(timer, nullptr);
        ASSERT_NE(tracker, nullptr);
    }

    static void pointTo(QPoint const& global)
    {
        QCursor::setPos(global);
        QApplication::processEvents();
    }

    QPoint const overWatched{100 + 50 + 10, 100 + 50 + 10};
    QPoint const elsewhereInWindow{100 + 250, 100 + 150};
    QPoint const outside{600, 500};
    std::unique_ptr<QWidget> window;
    Watched* watched = nullptr;
    DropoutBalloon* dropout = nullptr;
    QTimer* timer = nullptr;
    NativeMouseEventTracker* tracker = nullptr;
};

TEST_F(DropoutBalloonTest, AskedForOnlyWhenThePointerRestsTheWholeDelay)
{
    QSignalSpy needed(dropout, &DropoutBalloon::showBalloonIsNeeded);
    pointTo(overWatched);
    ASSERT_TRUE(watched->underMouse());
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 200);
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_TRUE(tracker->isTracking());
    EXPECT_TRUE(dropout->isGeometricallyUnderMouse());
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_EQ(needed.count(), 1);

    // Leaving before the delay ends cancels it.
    pointTo(outside);
    pointTo(overWatched);
    ASSERT_TRUE(timer->isActive());
    pointTo(outside);
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(dropout->isGeometricallyUnderMouse());
    EXPECT_EQ(needed.count(), 1);
}

TEST_F(DropoutBalloonTest, AnUnreportedLeaveIsSentWhenATrackedMoveFindsThePointerGone)
{
    pointTo(overWatched);
    ASSERT_TRUE(tracker->isTracking());
    int const leavesBefore = watched->leaves;

    // A move inside the widget changes nothing; the report comes through the event loop.
    emit tracker->mouseMoved();
    QApplication::processEvents();
    EXPECT_TRUE(tracker->isTracking());
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(watched->leaves, leavesBefore);

    // Out of the widget while a popup is open: no leave from the platform.
    QWidget popup(nullptr, Qt::Popup);
    popup.setGeometry(500, 400, 100, 50);
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    QCursor::setPos(elsewhereInWindow);
    QApplication::processEvents();
    ASSERT_EQ(watched->leaves, leavesBefore);
    emit tracker->mouseMoved();
    EXPECT_EQ(watched->leaves, leavesBefore);
    QApplication::processEvents();
    EXPECT_EQ(watched->leaves, leavesBefore + 1);
    EXPECT_FALSE(tracker->isTracking());
    EXPECT_FALSE(timer->isActive());
}

TEST_F(DropoutBalloonTest, GoesWithItsWidgetAndStopsWatchingWhenDeleted)
{
    QSignalSpy needed(dropout, &DropoutBalloon::showBalloonIsNeeded);
    delete dropout;
    pointTo(overWatched);
    EXPECT_TRUE(watched->underMouse());

    QPointer<DropoutBalloon> const second = new DropoutBalloon(watched);
    window.reset();
    EXPECT_TRUE(second.isNull());
}

} // namespace
