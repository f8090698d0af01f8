/*
 * Checks that an animated Size moves width and height together in a straight line, and what
 * redirecting, a zero time and stop() do to a running transition. Time passes only through
 * stepAt(), starting from 1000. The spies count from before the first transition, so each expected
 * count sums up every step and jump so far.
 */
#include "tests/support/test_main.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "ui/helpers/animation/size.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using ui::helpers::animation::Size;

using AnimatedSizeTest = test_support::SteppedAnimations;

TEST_F(AnimatedSizeTest, MovesLinearlyAndARetargetRestartsFromWhereItIsWithTheWholeNewTime)
{
    Size size(QSizeF(100, 50));
    QSignalSpy changed(&size, &Size::valueChanged);
    QSignalSpy finished(&size, &Size::finished);

    size.transToValue(QSizeF(200, 150), 100);
    EXPECT_TRUE(size.isAnimationRunning());
    EXPECT_EQ(changed.count(), 0) << "no signal when a transition starts";
    stepAt(1050);
    EXPECT_EQ(size.currentValue(), QSizeF(150, 100));

    // From (150, 100) to (50, 0) over 200 ms starting now.
    size.transToValue(QSizeF(50, 0), 200);
    stepAt(1100);
    EXPECT_EQ(size.currentValue(), QSizeF(125, 75));
    stepAt(1200);
    EXPECT_EQ(size.currentValue(), QSizeF(75, 25));
    EXPECT_EQ(finished.count(), 0);
    stepAt(1250);
    EXPECT_EQ(size.currentValue(), QSizeF(50, 0));
    EXPECT_EQ(changed.count(), 4);
    // The abandoned move to (200, 150) emits no finished() of its own.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(size.isAnimationRunning());
}

TEST_F(AnimatedSizeTest, ZeroTimeSetsAtOnceAndARunningTransitionEndsAtTheNextTick)
{
    Size size;
    EXPECT_EQ(size.currentValue(), QSizeF(-1, -1));
    QSignalSpy changed(&size, &Size::valueChanged);
    QSignalSpy finished(&size, &Size::finished);

    // Takes effect inside the call, with changed but no finished signal: the one finished()
    // expected at the end belongs to the transition started later.
    size.transToValue(QSizeF(10, 10), 0);
    EXPECT_EQ(size.currentValue(), QSizeF(10, 10));
    EXPECT_FALSE(size.isAnimationRunning());
    EXPECT_EQ(changed.count(), 1);
    // The same size again changes nothing.
    size.setValue(QSizeF(10, 10));
    size.transToValue(QSizeF(10, 10), 100);
    EXPECT_EQ(changed.count(), 1);

    size.transToValue(QSizeF(30, 30), 100);
    stepAt(1050);
    EXPECT_EQ(size.currentValue(), QSizeF(20, 20));
    // The value jumps now, but the running transition is closed only by the next step. That step
    // emits valueChanged() once more for an unchanged size, hence 4 changes, and then finished().
    size.transToValue(QSizeF(80, 40), 0);
    EXPECT_EQ(size.currentValue(), QSizeF(80, 40));
    EXPECT_EQ(changed.count(), 3);
    stepAt(1060);
    EXPECT_EQ(size.currentValue(), QSizeF(80, 40));
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(size.isAnimationRunning());
}

TEST_F(AnimatedSizeTest, StopLandsOnTheDestination)
{
    Size size(QSizeF(0, 0));
    QSignalSpy changed(&size, &Size::valueChanged);
    QSignalSpy finished(&size, &Size::finished);
    size.stop();
    EXPECT_EQ(changed.count(), 0) << "nothing to stop";

    size.transToValue(QSizeF(40, 20), 100);
    stepAt(1025);
    // A quarter of the way, at (10, 5), stop() jumps to the destination and emits both signals.
    // The value is then no longer stepped, so the tick at 1200 adds no change.
    size.stop();
    EXPECT_EQ(size.currentValue(), QSizeF(40, 20));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(finished.count(), 1);
    stepAt(1200);
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
