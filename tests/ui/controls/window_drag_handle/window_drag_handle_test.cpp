#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "ui/controls/window_drag_handle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

VZ_TEST_MAIN(widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::controls::WindowDragHandle;

// A plain area that counts the presses it gets, painted so that the pictures show where it is.
class PressCounter : public QWidget
{
public:
    explicit PressCounter(QColor color) : color(color) {}
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        QWidget::mousePressEvent(event);
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color); }

private:
    QColor color;
};

// xdotool's commands in one run; the X server queues the pointer's events for the application, which reads
// them in order when its event loop runs.
void xdotool(QStringList const& arguments)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(' ').toStdString();
}

QStringList dragCommands(QPoint from, QPoint to, int button)
{
    auto const number = [](int value) { return QString::number(value); };
    return {QStringLiteral("mousemove"),
            number(from.x()),
            number(from.y()),
            QStringLiteral("mousedown"),
            number(button),
            QStringLiteral("mousemove"),
            number((from.x() + to.x()) / 2),
            number((from.y() + to.y()) / 2),
            QStringLiteral("mousemove"),
            number(to.x()),
            number(to.y()),
            QStringLiteral("mouseup"),
            number(button)};
}

// Runs the event loop until the window stands at the position or two seconds have passed.
bool waitForPosition(QWidget& window, QPoint position)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (window.pos() == position)
            return true;
    }
    return false;
}

// A frameless window with the handle at its top left inside a counting parent, and a second area beside it.
class WindowDragHandleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setWindowFlag(Qt::FramelessWindowHint);
        auto* const layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* const handleBox = new QHBoxLayout(parent);
        handleBox->setContentsMargins(10, 10, 10, 10);
        handle = new WindowDragHandle(true);
        handle->setFixedSize(60, 40);
        handleBox->addWidget(handle);
        layout->addWidget(parent);
        layout->addWidget(other, 1);
        window.setGeometry(200, 150, 300, 120);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(waitForPosition(window, QPoint(200, 150)));
    }

    QWidget window;
    PressCounter* parent = new PressCounter(QColor("#d0d0d0"));
    PressCounter* other = new PressCounter(QColor("#f0f0f0"));
    WindowDragHandle* handle = nullptr;
};

class WindowDragHandleButtonTest : public WindowDragHandleTest, public ::testing::WithParamInterface<int>
{
};

// Dragging the handle with any button moves the window by the pointer's travel; the press stays with the handle.
TEST_P(WindowDragHandleButtonTest, DragMovesTheWindowByThePointersTravel)
{
    int const button = GetParam();
    QPoint const from = handle->mapToGlobal(handle->rect().center());
    QPoint const travel(170, 95);
    test_support::keepWidgetPicture(window, QStringLiteral("window_with_handle"));

    xdotool(dragCommands(from, from + travel, button));
    EXPECT_TRUE(waitForPosition(window, QPoint(200, 150) + travel))
        << "the window stands at " << window.pos().x() << ", " << window.pos().y();
    EXPECT_EQ(parent->presses, 0) << "the press does not travel to the parent";

    // The move ended with the release: the pointer moving on leaves the window where it is.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("20"), QStringLiteral("20")});
    QTest::qWait(100);
    EXPECT_EQ(window.pos(), QPoint(200, 150) + travel);
}

INSTANTIATE_TEST_SUITE_P(Buttons, WindowDragHandleButtonTest, ::testing::Values(1, 3));

// A drag that starts beside the handle moves nothing; the press goes to the widget under the pointer.
TEST_F(WindowDragHandleTest, DragBesideTheHandleLeavesTheWindowAlone)
{
    QPoint const from = other->mapToGlobal(other->rect().center());
    xdotool(dragCommands(from, from + QPoint(120, 60), 1));
    QTest::qWait(200);
    EXPECT_EQ(window.pos(), QPoint(200, 150));
    EXPECT_EQ(other->presses, 1);
}

// Two drags one after the other each move the window from where the last one left it.
TEST_F(WindowDragHandleTest, SecondDragStartsWhereTheFirstEnded)
{
    QPoint const from = handle->mapToGlobal(handle->rect().center());
    xdotool(dragCommands(from, from + QPoint(100, 40), 1));
    ASSERT_TRUE(waitForPosition(window, QPoint(300, 190)));
    QPoint const again = handle->mapToGlobal(handle->rect().center());
    xdotool(dragCommands(again, again + QPoint(-250, -30), 1));
    EXPECT_TRUE(waitForPosition(window, QPoint(50, 160)));
}

TEST(WindowDragHandleCursor, HandCursorOnlyWhenAsked)
{
    WindowDragHandle hand(true);
    EXPECT_EQ(hand.cursor().shape(), Qt::OpenHandCursor);
    EXPECT_EQ(hand.parentWidget(), nullptr);
    WindowDragHandle plain(false);
    EXPECT_FALSE(plain.testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(plain.cursor().shape(), Qt::ArrowCursor);
}

} // namespace
