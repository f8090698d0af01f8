#include "tests/ui/controls/tabs/tabs_fixture.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/controls/tabs/tab_button.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ui::common::VisualState;
using ui::controls::tabs::TabButton;

// Real pointer input through the X server's test extension, as a person's would arrive.
bool pointerTo(QPoint global)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Swallows the leave events of the widget it filters, as a popup opened over it does.
class LeaveSwallower : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Leave; }
};

// Any balloon on the screen: a shown window other than the test's own.
bool balloonShown(QWidget const* own)
{
    for (QWidget* const window : QApplication::topLevelWidgets())
        if (window != own && window->isVisible())
            return true;
    return false;
}

// A tab button with a tool tip in a window on a real X display.
class TabButtonHoverTest : public test_support::TabsTest
{
protected:
    void SetUp() override
    {
        TabsTest::SetUp();
        window = std::make_unique<QWidget>();
        window->setGeometry(100, 100, 240, 120);
        button = new TabButton(Qt::BottomEdge, window.get());
        button->setGeometry(20, 20, 36, 36);
        button->setOnToolTip(QStringLiteral("Settings"));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(pointerTo(window->mapToGlobal(QPoint(200, 100))));
        QTest::qWait(100);
    }

    void TearDown() override
    {
        window.reset();
        TabsTest::TearDown();
    }

    bool lookBecomes(VisualState look)
    {
        return QTest::qWaitFor([&] { return button->currentState().visualState() == look; }, 5000);
    }

    std::unique_ptr<QWidget> window;
    TabButton* button = nullptr;
};

TEST_F(TabButtonHoverTest, PointerLeavingUnderAPopupEndsTheHoverAtTheNextMove)
{
    ASSERT_TRUE(pointerTo(button->mapToGlobal(QPoint(18, 18))));
    ASSERT_TRUE(lookBecomes(VisualState::hover));
    EXPECT_TRUE(QTest::qWaitFor([&] { return balloonShown(window.get()); }, 5000));

    // No leave event reaches the button; the next native move outside it ends the hover look all the same.
    LeaveSwallower swallower;
    button->installEventFilter(&swallower);
    ASSERT_TRUE(pointerTo(window->mapToGlobal(QPoint(150, 90))));
    EXPECT_TRUE(lookBecomes(VisualState::normal));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !balloonShown(window.get()); }, 5000));
    button->removeEventFilter(&swallower);
}

TEST_F(TabButtonHoverTest, ToolTipShowsOnlyWhileThePointerIsOverTheButton)
{
    EXPECT_FALSE(balloonShown(window.get()));
    ASSERT_TRUE(pointerTo(button->mapToGlobal(QPoint(10, 10))));
    ASSERT_TRUE(lookBecomes(VisualState::hover));
    EXPECT_TRUE(QTest::qWaitFor([&] { return balloonShown(window.get()); }, 5000));

    ASSERT_TRUE(pointerTo(window->mapToGlobal(QPoint(200, 100))));
    EXPECT_TRUE(lookBecomes(VisualState::normal));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !balloonShown(window.get()); }, 5000));

    // Hidden while hovered, the button takes its balloon away with it.
    ASSERT_TRUE(pointerTo(button->mapToGlobal(QPoint(10, 10))));
    ASSERT_TRUE(lookBecomes(VisualState::hover));
    ASSERT_TRUE(QTest::qWaitFor([&] { return balloonShown(window.get()); }, 5000));
    button->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !balloonShown(window.get()); }, 5000));
}

} // namespace
