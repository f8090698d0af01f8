/*
 * Checks the timing, rounding and signals of an animated Color by moving a fake clock by hand. In
 * the fixture a transition starts at the clock reading m_now, 1000 at first; stepAt() then sets a
 * later reading and has the manager step what is running. Signal spies are attached before the
 * first transToColor(), so their counts are running totals, not counts per step. One test trades
 * the fake clock for the real one, and the last runs with no manager at all.
 */
#include "tests/support/test_main.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "ui/helpers/animation/animation_manager.h"
#include "ui/helpers/animation/color.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using ui::helpers::animation::AnimationManager;
using ui::helpers::animation::Color;

class AnimatedColorTest : public test_support::SteppedAnimations
{
protected:
    static AnimationManager* manager() { return AnimationManager::instance(); }
};

TEST_F(AnimatedColorTest, ChannelsMoveLinearlyToTheTarget)
{
    Color color(QColor(0, 0, 0, 255));
    QSignalSpy changed(&color, &Color::changed);
    QSignalSpy finished(&color, &Color::finished);

    color.transToColor(QColor(200, 100, 50, 0), 200);
    EXPECT_EQ(color.currentColor(), QColor(0, 0, 0, 255)) << "nothing moves before the first tick";
    EXPECT_EQ(changed.count(), 0);

    struct Tick
    {
        // An absolute clock reading, not elapsed time: the transition starts at 1000, so 1050 is
        // 50 ms in, a quarter of the way. Alpha is then 255 * 0.75 = 191.25, expected as 191.
        qint64 now;
        QColor expected;
    };
    Tick const ticks[] = {
        // Channels are truncated toward zero.
        {1020, QColor(20, 10, 5, 229)},   {1050, QColor(50, 25, 12, 191)}, {1100, QColor(100, 50, 25, 127)},
        {1100, QColor(100, 50, 25, 127)}, {1180, QColor(180, 90, 45, 25)}, {1199, QColor(199, 99, 49, 1)},
    };
    // Counts ticks rather than distinct colours: the second entry for 1100 leaves the colour as it
    // was, yet changed() must still be emitted for it.
    int steps = 0;
    for (Tick const& tick : ticks) {
        stepAt(tick.now);
        ++steps;
        EXPECT_EQ(color.currentColor(), tick.expected) << "at " << tick.now;
        EXPECT_EQ(changed.count(), steps);
        EXPECT_EQ(finished.count(), 0);
    }

    // Exactly 1000 + 200: the end itself counts as arrived, and this one step emits both changed()
    // and finished().
    stepAt(1200);
    EXPECT_EQ(color.currentColor(), QColor(200, 100, 50, 0));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(changed.count(), steps + 1);

    // Finished: later ticks leave it alone.
    stepAt(1300);
    EXPECT_EQ(changed.count(), steps + 1);
    EXPECT_EQ(finished.count(), 1);
}

// The only tick comes 900 ms into a 200 ms transition, so progress has to be capped at the end
// instead of being extrapolated beyond white.
TEST_F(AnimatedColorTest, LateTickLandsOnTheTarget)
{
    Color color(Qt::black);
    QSignalSpy finished(&color, &Color::finished);
    color.transToColor(Qt::white, 200);
    stepAt(1900);
    EXPECT_EQ(color.currentColor(), QColor(Qt::white));
    EXPECT_EQ(finished.count(), 1);
}

// With the target equal to the colour shown no transition is started, so neither signal comes, not
// even at 1300, after the 200 ms would have run out.
TEST_F(AnimatedColorTest, TransitionToThePresentColourDoesNothing)
{
    Color color(QColor(10, 20, 30));
    QSignalSpy changed(&color, &Color::changed);
    QSignalSpy finished(&color, &Color::finished);
    color.transToColor(QColor(10, 20, 30), 200);
    stepAt(1100);
    stepAt(1300);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(AnimatedColorTest, SetColorStopsARunningTransition)
{
    Color color(Qt::black);
    QSignalSpy changed(&color, &Color::changed);
    QSignalSpy finished(&color, &Color::finished);
    color.transToColor(Qt::white, 200);
    stepAt(1100);
    color.setColor(Qt::red);
    EXPECT_EQ(color.currentColor(), QColor(Qt::red));
    // One change from the tick at 1100 and one from setColor() itself. The count then stays at 2,
    // since setColor() drops the transition at once and without finished(); Number::setValue()
    // differs, ending its animation with finished() at the next step.
    EXPECT_EQ(changed.count(), 2);
    stepAt(1150);
    stepAt(1300);
    EXPECT_EQ(color.currentColor(), QColor(Qt::red));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(AnimatedColorTest, NewTransitionStartsFromThePresentValue)
{
    Color color(QColor(0, 0, 0));
    color.transToColor(QColor(200, 200, 200), 200);
    stepAt(1100);
    // The second half builds on this grey, so the test gives up here if it is not reached.
    ASSERT_EQ(color.currentColor(), QColor(100, 100, 100));

    // Back to black over 100 ms from grey 100, not from white and not from the first start.
    color.transToColor(QColor(0, 0, 0), 100);
    stepAt(1150);
    EXPECT_EQ(color.currentColor(), QColor(50, 50, 50));
    stepAt(1200);
    EXPECT_EQ(color.currentColor(), QColor(0, 0, 0));
}

// A duration of 0 still waits for a step: transToColor() only marks the colour as animated, and
// the step lands it even though the clock has not moved since the start. Size, by contrast, sets
// its value at once when given no time.
TEST_F(AnimatedColorTest, NoDurationLandsAtTheFirstStep)
{
    Color color(Qt::black);
    QSignalSpy changed(&color, &Color::changed);
    QSignalSpy finished(&color, &Color::finished);
    color.transToColor(Qt::blue, 0);
    EXPECT_EQ(color.currentColor(), QColor(Qt::black));
    EXPECT_TRUE(color.isAnimated());
    stepAt(m_now);
    EXPECT_EQ(color.currentColor(), QColor(Qt::blue));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(color.isAnimated());
}

TEST_F(AnimatedColorTest, ADelayHoldsStillThenGoesOnFromTheFractionItWouldHaveReached)
{
    struct Tick
    {
        qint64 now;
        int red;
        // Running totals since the start of the case, so a tick during the delay must leave them
        // at 0.
        int changes;
        int finishes;
    };
    struct Case
    {
        int duration;
        // Counted from the start and not added to the duration: with 200 and 100 the end stays at
        // 1200. A tick exactly at the delay still holds; one at 1101 shows 101 of 200, the
        // fraction for 101 ms.
        int delay;
        std::vector<Tick> ticks;
    } const cases[] = {
        // 100 ms still, then half-way at once.
        {200, 100, {{1050, 0, 0, 0}, {1100, 0, 0, 0}, {1101, 101, 1, 0}, {1150, 150, 2, 0}, {1200, 200, 3, 1}}},
        // A delay as long as the transition jumps straight to the destination.
        {200, 200, {{1100, 0, 0, 0}, {1200, 0, 0, 0}, {1201, 200, 1, 1}}},
    };
    for (Case const& c : cases) {
        // The previous case left the clock at 1200 or later; it has to be back at 1000 before
        // transToColor() takes its start time, as the ticks are absolute.
        m_now = 1000;
        Color color(QColor(0, 0, 0));
        QSignalSpy changed(&color, &Color::changed);
        QSignalSpy finished(&color, &Color::finished);
        color.transToColor(QColor(200, 0, 0), c.duration, c.delay);
        for (Tick const& tick : c.ticks) {
            stepAt(tick.now);
            EXPECT_EQ(color.currentColor().red(), tick.red) << c.delay << " at " << tick.now;
            EXPECT_EQ(changed.count(), tick.changes) << c.delay << " at " << tick.now;
            EXPECT_EQ(finished.count(), tick.finishes) << c.delay << " at " << tick.now;
        }
    }
}

// Two ways to end early: stop() freezes the colour where it is and emits nothing, while finish()
// jumps to the target with changed() and finished(), but only if something is running.
TEST_F(AnimatedColorTest, StopStaysSilentlyAndFinishLands)
{
    Color color(QColor(0, 0, 0));
    QSignalSpy changed(&color, &Color::changed);
    QSignalSpy finished(&color, &Color::finished);

    color.transToColor(QColor(200, 0, 0), 200);
    stepAt(1100);
    color.stop();
    EXPECT_FALSE(color.isAnimated());
    EXPECT_EQ(color.currentColor(), QColor(100, 0, 0));
    EXPECT_EQ(changed.count(), 1);
    color.finish();
    EXPECT_EQ(changed.count(), 1) << "finish does nothing once stopped";
    EXPECT_EQ(finished.count(), 0);

    // Starts at 1100 from the frozen (100, 0, 0). The tick at 1150 is the second change and
    // finish() the third; the later step at 1400 finds nothing to move.
    color.transToColor(QColor(0, 0, 200), 200);
    stepAt(1150);
    color.finish();
    EXPECT_EQ(color.currentColor(), QColor(0, 0, 200));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(finished.count(), 1);
    stepAt(1400);
    EXPECT_EQ(changed.count(), 3);

    // To the colour already shown: a running transition stops without finished() and nothing changes.
    color.transToColor(QColor(0, 200, 0), 200);
    stepAt(1450);
    // A quarter of the way from (0, 0, 200) to (0, 200, 0), which is (0, 50, 150). Asking for this
    // very colour cancels the transition, so the tick at 1700 must not go on toward green.
    QColor const shown = color.currentColor();
    color.transToColor(shown, 200);
    EXPECT_FALSE(color.isAnimated());
    stepAt(1700);
    EXPECT_EQ(color.currentColor(), shown);
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(finished.count(), 1);
}

// Nothing is compared here: the test passes by getting through both steps after the colour has
// left its scope in mid-transition. The second one, at 1300, is past the time the transition would
// have ended.
TEST_F(AnimatedColorTest, ColourDestroyedWhileRunningLeavesTheTimer)
{
    {
        Color color(Qt::black);
        color.transToColor(Qt::white, 200);
        stepAt(1050);
    }
    // Stepping must not touch the destroyed colour.
    stepAt(1100);
    stepAt(1300);
}

// The real 20 ms timer and clock: a 100 ms transition arrives in a handful of ticks at most, each one further
// along.
TEST_F(AnimatedColorTest, RealTimerReachesTheTarget)
{
    // Has to come before transToColor(): the fixture's clock returns m_now, which nothing moves in
    // this test, so on that clock the transition would never advance.
    manager()->setClock(nullptr);
    Color color(QColor(0, 0, 0));
    QVector<int> reds;
    // Reads the colour from inside the signal, so the new value must already be in place when
    // changed() is emitted.
    QObject::connect(&color, &Color::changed, [&] { reds.append(color.currentColor().red()); });
    QSignalSpy finished(&color, &Color::finished);
    color.transToColor(QColor(250, 0, 0), 100);
    // A generous bound: a loaded machine may hold the event loop up for a while, and then a late tick may land
    // the colour at once, so only an upper bound is put on the number of ticks.
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(color.currentColor(), QColor(250, 0, 0));
    ASSERT_GE(reds.size(), 1);
    // 100 ms at 20 ms a tick gives about 5 changes; 8 leaves some slack.
    EXPECT_LE(reds.size(), 8) << "one change per 20 ms tick";
    // Red rises by 2.5 per millisecond, so even ticks 1 ms apart differ after truncation, and an
    // equal neighbour would mean a step without progress.
    for (int i = 1; i < reds.size(); ++i)
        EXPECT_GT(reds[i], reds[i - 1]);
    EXPECT_EQ(reds.last(), 250);
}

// A plain TEST, so no fixture creates a manager. With nobody to step it, transToColor() must land
// inside the call, in spite of the 200 ms, and still emit each signal once.
TEST(AnimatedColorWithoutManager, TransitionCompletesAtOnce)
{
    ASSERT_EQ(AnimationManager::instance(), nullptr);
    Color color(Qt::black);
    QSignalSpy changed(&color, &Color::changed);
    QSignalSpy finished(&color, &Color::finished);
    color.transToColor(Qt::green, 200);
    EXPECT_EQ(color.currentColor(), QColor(Qt::green));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(finished.count(), 1);
}

} // namespace
