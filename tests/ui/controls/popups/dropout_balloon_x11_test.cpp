#include "tests/support/test_main.h"
#include "ui/controls/dropout_balloon.h"
#include "ui/platform/event/native_mouse_event_tracker.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::controls::helpers::DropoutBalloon;
using ui::platform::event::NativeMouseEventTracker;

// Real pointer input through the X server's test extension.
bool movePointer(int x, int y)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class LeaveCounter : public QWidget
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

// The whole way on a real display: the pointer enters the watched widget, a popup takes the pointer, and the
// pointer moves off the widget while the popup holds it. Only the window system's own moves tell the tracker.
TEST(DropoutBalloonOnX, TheTrackerFindsThePointerGoneWhileAPopupHoldsIt)
{
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 400, 300);
    auto* const watched = new LeaveCounter(&window);
    watched->setGeometry(50, 50, 100, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* const dropout = new DropoutBalloon(watched);
    auto* const timer = dropout->findChild<QTimer*>(QStringLiteral("dropoutTimer"));
    auto* const tracker = dropout->findChild<NativeMouseEventTracker*>();
    ASSERT_NE(timer, nullptr);
    ASSERT_NE(tracker, nullptr);

    ASSERT_TRUE(movePointer(100 + 80, 100 + 70));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tracker->isTracking(); }, 5000));
    EXPECT_TRUE(dropout->isGeometricallyUnderMouse());

    QWidget popup(nullptr, Qt::Popup);
    popup.setGeometry(600, 500, 80, 40);
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    ASSERT_TRUE(movePointer(100 + 300, 100 + 250));
    // However the window system reported the leave, the tracker's move found the pointer outside and stopped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tracker->isTracking(); }, 5000));
    EXPECT_GE(watched->leaves, 1);
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(dropout->isGeometricallyUnderMouse());
}

} // namespace
