/*
 * Checks how an animated Number moves, is redirected and ends, and which signals go with it. The
 * fixture's clock starts at 1000 and moves only through stepAt(), so each expected value is the
 * start plus speed times elapsed milliseconds. Spy counts are totals from the moment the spy is
 * attached. The test without the fixture has no manager to step the number and expects it to land
 * at once.
 */
#include "tests/support/test_main.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "ui/helpers/animation/number.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using ui::helpers::animation::Number;

using AnimatedNumberTest = test_support::SteppedAnimations;

TEST_F(AnimatedNumberTest, MovesAtConstantSpeedAndLandsOnTheTarget)
{
    Number number(10.0);
    QSignalSpy changed(&number, &Number::valueChanged);
    QSignalSpy started(&number, &Number::started);
    QSignalSpy finished(&number, &Number::finished);

    // 200 units down in 200 ms is one unit per millisecond: 20 ms in, 10 has become -10. The
    // destination is readable at once, while the value waits for a tick.
    number.transToValue(-190.0, 200);
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(number.isAnimationRunning());
    EXPECT_DOUBLE_EQ(number.destinationValue(), -190.0);
    EXPECT_DOUBLE_EQ(number.currentValue(), 10.0);

    struct Tick
    {
        qint64 now;
        double expected;
    };
    Tick const ticks[] = {{1020, -10.0}, {1100, -90.0}, {1199, -189.0}};
    for (Tick const& tick : ticks) {
        stepAt(tick.now);
        EXPECT_DOUBLE_EQ(number.currentValue(), tick.expected) << "at " << tick.now;
    }
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(finished.count(), 0);

    // A late tick does not overshoot.
    stepAt(1260);
    EXPECT_DOUBLE_EQ(number.currentValue(), -190.0);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(number.isAnimationRunning());
    stepAt(1300);
    // Three ticks on the way and the landing at 1260; the tick at 1300 adds nothing.
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(AnimatedNumberTest, SameDestinationIsIgnoredAndANewOneRetargetsFromWhereItIs)
{
    Number number(0.0);
    QSignalSpy started(&number, &Number::started);
    QSignalSpy finished(&number, &Number::finished);

    // Already the destination, so nothing starts; the single started() expected at the end covers
    // this call as well.
    number.transToValue(0.0, 200);
    EXPECT_FALSE(number.isAnimationRunning());

    number.transToValue(100.0, 100);
    stepAt(1050);
    EXPECT_DOUBLE_EQ(number.currentValue(), 50.0);
    // The new duration is ignored along with the repeated destination. Restarted from 50 over 1000
    // ms, the number would be at 50.5 at 1060 rather than 60.
    number.transToValue(100.0, 1000);
    stepAt(1060);
    EXPECT_DOUBLE_EQ(number.currentValue(), 60.0) << "the same destination keeps the running speed";

    // Back to 0 over 60 ms from 60: one unit per millisecond.
    number.transToValue(0.0, 60);
    stepAt(1090);
    EXPECT_DOUBLE_EQ(number.currentValue(), 30.0);
    stepAt(1120);
    EXPECT_DOUBLE_EQ(number.currentValue(), 0.0);
    // Redirecting a moving number continues the same run: no second started(), and no finished()
    // for the destination it gave up.
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(AnimatedNumberTest, SetValueJumpsAndEndsARunningAnimationAtItsNextStep)
{
    Number number(0.0);
    QSignalSpy changed(&number, &Number::valueChanged);
    QSignalSpy finished(&number, &Number::finished);

    number.setValue(0.0);
    EXPECT_EQ(changed.count(), 0);

    number.transToValue(100.0, 100);
    stepAt(1050);
    // Moves the destination together with the value; otherwise the next step would pull the number
    // back toward 100. The tick at 1060 ends the run with finished(), 40 ms before its planned
    // end.
    number.setValue(7.0);
    EXPECT_DOUBLE_EQ(number.currentValue(), 7.0);
    EXPECT_DOUBLE_EQ(number.destinationValue(), 7.0);
    EXPECT_EQ(changed.count(), 2);
    stepAt(1060);
    EXPECT_DOUBLE_EQ(number.currentValue(), 7.0);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(number.isAnimationRunning());
}

TEST(AnimatedNumberWithoutManager, TransitionCompletesAtOnce)
{
    Number number(1.0);
    QSignalSpy changed(&number, &Number::valueChanged);
    QSignalSpy finished(&number, &Number::finished);
    number.transToValue(5.0, 200);
    EXPECT_DOUBLE_EQ(number.currentValue(), 5.0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(number.isAnimationRunning());
}

// Unlike Color::stop(), which freezes midway in silence, stop() here completes the move: from 10
// at 1020 straight to 50, with both signals. On an idle number it emits nothing.
TEST_F(AnimatedNumberTest, StopLandsOnTheDestinationWithBothSignals)
{
    Number number(0.0);
    QSignalSpy changed(&number, &Number::valueChanged);
    QSignalSpy finished(&number, &Number::finished);
    number.stop();
    EXPECT_EQ(changed.count() + finished.count(), 0) << "nothing runs";

    number.transToValue(50.0, 100);
    stepAt(1020);
    number.stop();
    EXPECT_DOUBLE_EQ(number.currentValue(), 50.0);
    EXPECT_FALSE(number.isAnimationRunning());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(finished.count(), 1);
}

} // namespace
