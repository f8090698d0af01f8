/*
 * Drives the countdown and the stopwatch with a clock that the tests step by hand, so the expected
 * seconds are exact. A test builds a counter on that clock, sets a time, starts it and steps the
 * clock; the resulting ticks change the count, which is read back as a number, as text and through
 * signals. The last tests turn to state that outlives an object: values are kept under the
 * counter's ID, and another instance loaded with that ID has to show them.
 */
#include "libcore/video/time/stopwatch.h"
#include "libcore/video/time/timer.h"

#include "tests/support/stepped_overlay_clock.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using core::video::time::Stopwatch;
using core::video::time::Timer;
using test_support::SteppedOverlayClock;

VZ_USE_TEST_MAIN(gui_application);

namespace counter_test {

// Records the three signals that both counters share; the constructor is a template so that one
// struct serves Timer and Stopwatch alike. A spy counts from its construction on, so it has to
// exist before the first call whose signals matter.
struct Spies
{
    template <class T>
    explicit Spies(T* counter)
        : started(counter, &T::started), stopped(counter, &T::stopped), timeChanged(counter, &T::timeChanged)
    {}
    QSignalSpy started;
    QSignalSpy stopped;
    QSignalSpy timeChanged;
};

} // namespace counter_test

using namespace counter_test;

TEST(TimeCounters, NewOnesShowTheirResetTime)
{
    auto clock = std::make_shared<SteppedOverlayClock>();
    Timer timer(clock);
    Stopwatch stopwatch(clock);
    // The default reset time is five hours: 5 * 3600 = 18000 seconds.
    EXPECT_EQ(timer.time(), 18000);
    EXPECT_EQ(timer.text(), QStringLiteral("05:00:00"));
    EXPECT_EQ(stopwatch.time(), 0);
    EXPECT_EQ(stopwatch.text(), QStringLiteral("00:00:00"));
    EXPECT_FALSE(timer.isStarted());
    EXPECT_FALSE(stopwatch.isStarted());
    EXPECT_TRUE(timer.isDisabled());
    EXPECT_TRUE(stopwatch.isDisabled());
}

TEST(TimeCounters, TimerAtThreeShowsZeroForOneTickAndStopsOnTheFourth)
{
    auto clock = std::make_shared<SteppedOverlayClock>();
    Timer timer(clock);
    Spies spies(&timer);
    timer.setTime(3);
    timer.start();
    EXPECT_EQ(spies.started.count(), 1);
    // Reaching 0 does not end the run. The timer still counts as started for the whole second in
    // which it shows 00:00:00, and the tick after that finds nothing left and stops it.
    for (char const* expected : {"00:00:02", "00:00:01", "00:00:00"}) {
        clock->advance(1000);
        EXPECT_EQ(timer.text(), QString::fromLatin1(expected));
        EXPECT_TRUE(timer.isStarted()) << expected;
        EXPECT_EQ(spies.stopped.count(), 0) << expected;
    }
    clock->advance(1000);
    EXPECT_FALSE(timer.isStarted());
    EXPECT_EQ(spies.stopped.count(), 1);
    EXPECT_EQ(timer.time(), 0);
    EXPECT_EQ(timer.text(), QStringLiteral("00:00:00"));
    // 3 from 18000, then 2, 1, 0; the fourth tick leaves 0 as it was.
    EXPECT_EQ(spies.timeChanged.count(), 4);
    // A counter that stopped by itself must also give up its timer on the clock, not just change
    // its flag.
    EXPECT_EQ(clock->activeTimers(), 0);

    // At 0 there is nothing to count.
    timer.start();
    EXPECT_FALSE(timer.isStarted());
    EXPECT_EQ(spies.started.count(), 1);
}

TEST(TimeCounters, StopwatchStopsAt99_59_59)
{
    auto clock = std::make_shared<SteppedOverlayClock>();
    Stopwatch stopwatch(clock);
    Spies spies(&stopwatch);
    // The limit is 99 * 3600 + 59 * 60 + 59 = 359999, so this starts one second below it. The
    // first tick reaches the limit and the stopwatch keeps running; the second cannot add anything
    // and stops it.
    stopwatch.setTime(359998);
    stopwatch.start();
    clock->advance(1000);
    EXPECT_EQ(stopwatch.text(), QStringLiteral("99:59:59"));
    EXPECT_TRUE(stopwatch.isStarted());
    clock->advance(1000);
    EXPECT_EQ(stopwatch.time(), 359999);
    EXPECT_EQ(stopwatch.text(), QStringLiteral("99:59:59"));
    EXPECT_FALSE(stopwatch.isStarted());
    EXPECT_EQ(spies.stopped.count(), 1);

    // A late tick far past the limit is held at it too.
    stopwatch.setTime(359000);
    stopwatch.start();
    // The jump moves the time on without a tick, so the next tick sees 5001 seconds at once.
    // 359000 + 5001 = 364001 would be past the limit, and the count has to end at 359999.
    clock->jump(5000 * 1000);
    clock->advance(1000);
    EXPECT_EQ(stopwatch.time(), 359999);
    EXPECT_FALSE(stopwatch.isStarted());
    EXPECT_EQ(spies.stopped.count(), 2);
}

TEST(TimeCounters, CountsFollowTheElapsedSecondsNotTheTicks)
{
    auto clock = std::make_shared<SteppedOverlayClock>();
    Stopwatch stopwatch(clock);
    Timer timer(clock);
    timer.setTime(100);
    stopwatch.start();
    timer.start();
    clock->advance(1000);
    ASSERT_EQ(stopwatch.time(), 1);
    // The next tick comes three seconds late.
    clock->jump(3000);
    clock->advance(1000);
    // One second was counted before the jump, then 3 + 1 seconds arrive with a single tick: 1 + 4
    // = 5 for the stopwatch and 100 - 5 = 95 for the timer. Counting ticks would give 2 and 98.
    EXPECT_EQ(stopwatch.time(), 5);
    EXPECT_EQ(timer.time(), 95);

    // Time spent stopped is not counted.
    stopwatch.stop();
    // These ten seconds pass between stop and start. The count resumes from 5, so one more second
    // gives 6, not 16.
    clock->advance(10000);
    stopwatch.start();
    clock->advance(1000);
    EXPECT_EQ(stopwatch.time(), 6);

    // A tick a millisecond early still counts its second, and the following ones keep to the clock.
    clock->jump(999);
    // Calling the slot directly stands for the early tick: only 999 ms have passed since the count
    // became 6.
    stopwatch.onTimer();
    EXPECT_EQ(stopwatch.time(), 7);
    clock->advance(1000);
    clock->advance(1000);
    EXPECT_EQ(stopwatch.time(), 8);
    clock->advance(1000);
    EXPECT_EQ(stopwatch.time(), 9);
}

TEST(TimeCounters, StartStopAndResetEmitOnlyOnChanges)
{
    auto clock = std::make_shared<SteppedOverlayClock>();
    Timer timer(clock);
    Spies spies(&timer);
    timer.setTime(10);
    // Drops the change from 18000 to 10, so that the counts below begin at zero.
    spies.timeChanged.clear();

    timer.reset();
    EXPECT_EQ(spies.stopped.count(), 0) << "a stopped timer";
    EXPECT_EQ(spies.timeChanged.count(), 0) << "the counter did not change";

    timer.start();
    // The second start finds the timer running and must not emit started again.
    timer.start();
    EXPECT_EQ(spies.started.count(), 1);
    clock->advance(2000);
    EXPECT_EQ(timer.time(), 8);
    timer.reset();
    EXPECT_EQ(timer.time(), 10);
    EXPECT_FALSE(timer.isStarted());
    EXPECT_EQ(spies.stopped.count(), 1);
    // The changes are 9 and 8 from the two ticks and then 10 from the reset.
    EXPECT_EQ(spies.timeChanged.count(), 3);
    timer.stop();
    EXPECT_EQ(spies.stopped.count(), 1);
}

TEST(TimeCounters, SetTimeClampsTheCounterButKeepsTheResetTime)
{
    auto clock = std::make_shared<SteppedOverlayClock>();
    // The counter and the reset time part ways for negative input: -5 is kept as the reset time
    // while the counter shows 0. At the upper end the timer has no cap like the stopwatch's, and
    // 400000 = 111 * 3600 + 6 * 60 + 40 keeps its three-digit hours.
    struct Case
    {
        int seconds;
        int counter;
        char const* text;
    } const cases[] = {
        {-5, 0, "00:00:00"},
        {59, 59, "00:00:59"},
        {3661, 3661, "01:01:01"},
        // Hours are not cut to two digits.
        {400000, 400000, "111:06:40"},
    };
    for (auto const& c : cases) {
        Timer timer(clock);
        timer.setTime(c.seconds);
        EXPECT_EQ(timer.time(), c.counter) << c.seconds;
        EXPECT_EQ(timer.resetTime(), c.seconds);
        EXPECT_EQ(timer.text(), QString::fromLatin1(c.text)) << c.seconds;
    }
    Stopwatch stopwatch(clock);
    QSignalSpy changed(&stopwatch, &Stopwatch::timeChanged);
    stopwatch.setTime(-1);
    EXPECT_EQ(changed.count(), 0) << "-1 shows 0, as before";
}

// Being disabled concerns showing, not counting. The four seconds that pass while the stopwatch is
// disabled are there when it is enabled again, and each switch emits its own signal: shown for
// both enable calls, hidden for the one disable.
TEST(TimeCounters, ADisabledStopwatchKeepsCounting)
{
    auto clock = std::make_shared<SteppedOverlayClock>();
    Stopwatch stopwatch(clock);
    QSignalSpy shown(&stopwatch, &Stopwatch::shown);
    QSignalSpy hidden(&stopwatch, &Stopwatch::hidden);
    stopwatch.enable();
    stopwatch.start();
    stopwatch.disable();
    clock->advance(4000);
    EXPECT_TRUE(stopwatch.isDisabled());
    EXPECT_TRUE(stopwatch.isStarted());
    stopwatch.enable();
    EXPECT_EQ(stopwatch.text(), QStringLiteral("00:00:04"));
    EXPECT_EQ(shown.count(), 2);
    EXPECT_EQ(hidden.count(), 1);
}

TEST(TimeCounters, ASecondInstanceIsStoppedAtTheStoredResetTime)
{
    auto clock = std::make_shared<SteppedOverlayClock>();
    int id = -1;
    {
        // The inner block ends the first instance before the second loads. The save comes first so
        // that there is an ID; the setters after it are not followed by another save, yet their
        // values must be found in the store.
        Timer timer(clock);
        ASSERT_TRUE(timer.save(true));
        id = timer.ID();
        timer.setTime(90);
        timer.enable();
        timer.setColor(QColor(1, 2, 3));
        timer.setScale(1.5f);
        timer.start();
        clock->advance(5000);
        // 90 - 5 = 85 seconds, shown as 1:25. This running value is what must not come back after
        // loading.
        ASSERT_EQ(timer.text(), QStringLiteral("00:01:25"));
        timer.setVisible(false);
    }
    Timer again(clock);
    again.load(id);
    EXPECT_EQ(again.time(), 90);
    EXPECT_EQ(again.resetTime(), 90);
    // What it shows is what it counts from, not the text it showed last.
    EXPECT_EQ(again.text(), QStringLiteral("00:01:30"));
    EXPECT_FALSE(again.isStarted());
    EXPECT_FALSE(again.isVisible());
    EXPECT_FALSE(again.isDisabled());
    EXPECT_EQ(again.color(), QColor(1, 2, 3));
    EXPECT_FLOAT_EQ(again.scale(), 1.5f);

    // A stored reset time that is not a number gives the default.
    test_support::StoredValues stored(id);
    ASSERT_TRUE(stored.setValue(QStringLiteral("reset_time"), QStringLiteral("soon")));
    Timer third(clock);
    third.load(id);
    EXPECT_EQ(third.time(), 18000);
}

TEST(TimeCounters, SetVisibleWritesOnlyChanges)
{
    auto clock = std::make_shared<SteppedOverlayClock>();
    Stopwatch stopwatch(clock);
    stopwatch.setVisible(true);
    // An ID of -1 means that the stopwatch has no stored object yet, so it shows that nothing was
    // written.
    EXPECT_EQ(stopwatch.ID(), -1) << "the current value writes nothing";
    stopwatch.setVisible(false);
    // The first real change creates the stored object. It holds more than the changed value: the
    // reset time and a nested object for the dial are written as well. The ASSERT ends the test
    // here if there is no ID to read from.
    ASSERT_GE(stopwatch.ID(), 0);
    test_support::StoredVariants stored(stopwatch.ID());
    EXPECT_EQ(stored.stored(QStringLiteral("visible")), QVariant(false));
    EXPECT_EQ(stored.stored(QStringLiteral("reset_time")), QVariant(0));
    EXPECT_GE(stored.getObjectID(QStringLiteral("dial")), 0);
}
