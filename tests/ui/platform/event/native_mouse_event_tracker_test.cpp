#include "tests/support/test_main.h"
#include "ui/platform/event/native_mouse_event_tracker.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

VZ_TEST_MAIN(widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::platform::event::NativeMouseEventTracker;

// Real pointer and key input through the X server's test extension, as a person's would arrive.
bool xdotool(QStringList const& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class NativeMouseEventTrackerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window.setGeometry(100, 100, 300, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("150"), QStringLiteral("150")}));
        QTest::qWait(50);
    }

    // Waits for the server to deliver what xdotool sent: the count reaches at least the given number.
    static bool reaches(QSignalSpy const& spy, int count)
    {
        return QTest::qWaitFor([&] { return spy.count() >= count; }, 5000);
    }

    QWidget window;
};

TEST_F(NativeMouseEventTrackerTest, ReportsMovesPressesAndReleasesButNotKeysOrTheWheel)
{
    NativeMouseEventTracker tracker;
    QSignalSpy moves(&tracker, &NativeMouseEventTracker::mouseMoved);
    QSignalSpy presses(&tracker, &NativeMouseEventTracker::mousePressed);
    QSignalSpy releases(&tracker, &NativeMouseEventTracker::mouseReleased);
    tracker.setTracking(true);
    tracker.setTracking(true);
    EXPECT_TRUE(tracker.isTracking());

    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("160")}));
    EXPECT_TRUE(reaches(moves, 1));

    // A drag with the right button held: moves while held, then the release.
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("3")}));
    EXPECT_TRUE(reaches(presses, 1));
    int const movesBeforeDrag = moves.count();
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("220"), QStringLiteral("170")}));
    EXPECT_TRUE(reaches(moves, movesBeforeDrag + 1));
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("3")}));
    EXPECT_TRUE(reaches(releases, 1));

    // Keys and wheel steps are no mouse presses.
    QTest::qWait(100);
    int const pressesBefore = presses.count();
    int const releasesBefore = releases.count();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("a")}));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("4")}));
    QTest::qWait(300);
    EXPECT_EQ(presses.count(), pressesBefore);
    EXPECT_EQ(releases.count(), releasesBefore);

    // Once off, nothing more arrives.
    tracker.setTracking(false);
    EXPECT_FALSE(tracker.isTracking());
    moves.clear();
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("160"), QStringLiteral("150")}));
    QTest::qWait(300);
    EXPECT_EQ(moves.count(), 0);
}

TEST_F(NativeMouseEventTrackerTest, ATrackerDestroyedWhileTrackingLeavesNoFilterBehind)
{
    {
        NativeMouseEventTracker tracker;
        tracker.setTracking(true);
    }
    // A deleted filter still installed would be called here.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("180"), QStringLiteral("150")}));
    QTest::qWait(200);
    SUCCEED();
}

} // namespace
