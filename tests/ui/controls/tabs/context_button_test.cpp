#include "tests/ui/controls/tabs/tabs_fixture.h"
#include "ui/controls/tabs/context_button.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ui::controls::tabs::ArrowDirection;
using ui::controls::tabs::ContextButton;

// Counts the presses and releases that reach it.
class Parent : public QWidget
{
public:
    int presses = 0;
    int releases = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

// An arrow of 24 by 40 inside a parent, at rest. The icon's natural top is measured once, so each test reads the
// nudge as the drawn icon's displacement.
class ContextButtonTest : public test_support::TabsTest
{
protected:
    void SetUp() override
    {
        TabsTest::SetUp();
        parent = std::make_unique<Parent>();
        parent->resize(60, 60);
        arrow = new ContextButton(parent.get());
        arrow->setGeometry(10, 10, 24, 40);
        parent->show();
        restTop = inkTop();
        ASSERT_GE(restTop, 0) << "the arrow icon draws nothing";
    }

    void TearDown() override
    {
        parent.reset();
        TabsTest::TearDown();
    }

    int inkTop() { return inkBounds(test_support::paintedAlone(*arrow)).top(); }
    // Where the icon stands after the arrow's 100 ms move.
    int nudgeAfterMove()
    {
        advance(150);
        return inkTop() - restTop;
    }

    void enter()
    {
        QEvent event(QEvent::Enter);
        QCoreApplication::sendEvent(arrow, &event);
    }
    void leave()
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(arrow, &event);
    }

    std::unique_ptr<Parent> parent;
    ContextButton* arrow = nullptr;
    int restTop = -1;
};

TEST_F(ContextButtonTest, HoverNudgesTheArrowThreePixelsTheWayItPointsAndLeavingReturnsIt)
{
    enter();
    advance(50);
    int const halfWay = inkTop() - restTop;
    EXPECT_GE(halfWay, 0);
    EXPECT_LE(halfWay, 2);
    EXPECT_EQ(nudgeAfterMove(), 3);
    test_support::keepWidgetPicture(*arrow, QStringLiteral("context_button_hover"));

    leave();
    EXPECT_EQ(nudgeAfterMove(), 0);

    // Pointing up, the nudge goes upward; pointing down again, downward.
    arrow->rotateContext(ArrowDirection::Up);
    advance(400);
    restTop = inkTop();
    enter();
    EXPECT_EQ(nudgeAfterMove(), -3);
    test_support::keepWidgetPicture(*arrow, QStringLiteral("context_button_up"));
    leave();
    arrow->rotateContext(ArrowDirection::Down);
    advance(400);
    restTop = inkTop();
    arrow->updatePosition(true);
    EXPECT_EQ(nudgeAfterMove(), 3);
}

TEST_F(ContextButtonTest, OwnerHoverHoldsTheArrowWhileThePointerCrossesIt)
{
    arrow->updatePosition(true);
    EXPECT_EQ(nudgeAfterMove(), 3);
    // The pointer leaving the arrow itself but not the owner keeps the arrow where the owner put it.
    leave();
    EXPECT_EQ(nudgeAfterMove(), 3);
    arrow->updatePosition(false);
    EXPECT_EQ(nudgeAfterMove(), 0);
}

TEST_F(ContextButtonTest, ClickAsksForTheContentAndTheArrowStaysNudgedUntilItIsHidden)
{
    QSignalSpy shown(arrow, &ContextButton::showContent);
    QTest::mouseClick(arrow, Qt::LeftButton, Qt::NoModifier, QPoint(12, 20));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(arrow->isPressed());
    EXPECT_EQ(nudgeAfterMove(), 3);

    // While the drop-down is open, hover changes do not move the arrow.
    leave();
    arrow->updatePosition(false);
    EXPECT_EQ(nudgeAfterMove(), 3);

    // A second request while open is passed on as well.
    arrow->press();
    EXPECT_EQ(shown.count(), 2);

    arrow->contentHidden();
    EXPECT_FALSE(arrow->isPressed());
    EXPECT_EQ(nudgeAfterMove(), 0);
    EXPECT_EQ(parent->presses + parent->releases, 0);
}

TEST_F(ContextButtonTest, PressOutsideTheContentsOrReleaseOutsideTheArrowAsksForNothing)
{
    QSignalSpy shown(arrow, &ContextButton::showContent);

    QTest::mousePress(arrow, Qt::LeftButton, Qt::NoModifier, QPoint(12, 20));
    EXPECT_TRUE(arrow->isPressed());
    QTest::mouseRelease(arrow, Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
    EXPECT_FALSE(arrow->isPressed());
    EXPECT_EQ(shown.count(), 0);

    // Inside the widget but in its margins the press does not count.
    arrow->setContentsMargins(0, 10, 0, 0);
    QTest::mouseClick(arrow, Qt::LeftButton, Qt::NoModifier, QPoint(12, 5));
    EXPECT_FALSE(arrow->isPressed());
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(parent->presses + parent->releases, 0);
}

TEST_F(ContextButtonTest, OtherButtonsAreSwallowed)
{
    QSignalSpy shown(arrow, &ContextButton::showContent);
    for (Qt::MouseButton const button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(arrow, button, Qt::NoModifier, QPoint(12, 20));
        EXPECT_FALSE(arrow->isPressed());
    }
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(parent->presses, 0);
    EXPECT_EQ(parent->releases, 0);
    EXPECT_EQ(nudgeAfterMove(), 0);
}

TEST_F(ContextButtonTest, DisabledArrowNeverMovesButStillPassesOnPress)
{
    arrow->updatePosition(true);
    EXPECT_EQ(nudgeAfterMove(), 3);
    arrow->setEnabled(false);

    QSignalSpy shown(arrow, &ContextButton::showContent);
    arrow->contentHidden();
    EXPECT_EQ(nudgeAfterMove(), 3);
    arrow->updatePosition(false);
    leave();
    EXPECT_EQ(nudgeAfterMove(), 3);

    arrow->press();
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(arrow->isPressed());

    arrow->setEnabled(true);
    arrow->contentHidden();
    EXPECT_EQ(nudgeAfterMove(), 0);
}

} // namespace
