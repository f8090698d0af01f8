/*
 * Checks how a timed layer turns play time into a position from 0 to 1, using a blank source and a
 * clock moved by hand. The fixture keeps the descriptor that the source reads its duration from,
 * so a test can change the duration while the source plays. advance() moves the clock, and the
 * next call of position() shows the effect; nothing waits in real time. The cases cover pausing,
 * seeking, the end of the duration and values out of range.
 */
#include "libcore/video/source/blank_source.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/none_info.h"
#include "libcore/video/source/none_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>

namespace {

using core::video::source::Blank;
using core::video::source::None;
namespace info = core::video::source::info;
using std::chrono::seconds;

// A blank layer shown for a set time, with play time measured on a clock the test moves.
class DurationSourceTest : public ::testing::Test
{
protected:
    void SetUp() override { withDuration(seconds(5)); }

    // Builds a new source, replacing the one from SetUp, so position and play state begin again.
    // The lambda reads the fixture's clock at each call, which is why advance() takes effect
    // without telling the source.
    void withDuration(seconds duration)
    {
        descriptor = QSharedPointer<info::BlankInfo>::create(Qt::red);
        descriptor->setDuration(duration);
        source = std::make_unique<Blank>(nullptr, descriptor, 0);
        source->setClock([this] { return now; });
    }

    void advance(std::int64_t milliseconds) { now += milliseconds; }

    // In milliseconds. It starts far from zero, so a source that took the clock's reading for
    // elapsed time would jump straight to the end.
    std::int64_t now = 1'000'000;
    QSharedPointer<info::BlankInfo> descriptor;
    std::unique_ptr<Blank> source;
};

TEST_F(DurationSourceTest, StartsPausedAtTheBeginning)
{
    EXPECT_TRUE(source->isPaused());
    EXPECT_EQ(source->position(), 0.0f);
    advance(3000);
    EXPECT_EQ(source->position(), 0.0f);

    None none(nullptr, 3);
    EXPECT_TRUE(none.isPaused());
    EXPECT_EQ(none.position(), 0.0f);
    EXPECT_EQ(none.duration(), 0u);
}

TEST_F(DurationSourceTest, PositionRunsOverTheDurationAndStopsAtOne)
{
    source->play();
    EXPECT_FALSE(source->isPaused());
    advance(2500);
    EXPECT_FLOAT_EQ(source->position(), 0.5f);
    // 2500 + 3500 = 6000 ms of a 5000 ms duration would be 1.2; the position is held at 1.
    advance(3500);
    EXPECT_EQ(source->position(), 1.0f);
    // The source does not stop by itself at the end.
    EXPECT_FALSE(source->isPaused());
    advance(10000);
    EXPECT_EQ(source->position(), 1.0f);
}

TEST_F(DurationSourceTest, ReadingOftenOrRarelyGivesTheSamePosition)
{
    auto often = QSharedPointer<info::BlankInfo>::create(Qt::red);
    often->setDuration(seconds(5));
    Blank frequent(nullptr, often, 1);
    frequent.setClock([this] { return now; });

    source->play();
    frequent.play();
    // 250 steps of 10 ms make 2500 ms, half the duration. One source is read at each step, 0.002
    // at a time, the other once at the end. The tolerance allows for float rounding, not for lost
    // time.
    for (int step = 0; step < 250; ++step) {
        advance(10);
        frequent.position();
    }
    EXPECT_NEAR(frequent.position(), 0.5f, 1e-4f);
    EXPECT_NEAR(source->position(), frequent.position(), 1e-4f);
}

TEST_F(DurationSourceTest, PauseFreezesAndPlayResumesWithoutThePausedTime)
{
    source->play();
    advance(1000);
    source->pause();
    EXPECT_TRUE(source->isPaused());
    EXPECT_FLOAT_EQ(source->position(), 0.2f);
    // A minute passes while paused and must not count: 0.2 stays, and one more second of five
    // brings it to 0.4.
    advance(60000);
    EXPECT_FLOAT_EQ(source->position(), 0.2f);
    source->play();
    advance(1000);
    EXPECT_FLOAT_EQ(source->position(), 0.4f);
    // A second play while playing does not restart the timer: the last second is still counted.
    advance(500);
    source->play();
    EXPECT_FLOAT_EQ(source->position(), 0.5f);
}

TEST_F(DurationSourceTest, SetPositionStoresAsGivenAndRestartsTheTimer)
{
    source->setPosition(1.5f);
    // While paused the value is returned as given, even beyond 1. Playing brings it back into
    // range.
    EXPECT_EQ(source->position(), 1.5f);
    source->play();
    EXPECT_EQ(source->position(), 1.0f);

    source->setPosition(-0.5f);
    advance(1000);
    // -0.5 plus 1000 / 5000 is still below zero, so the position reads as 0.
    EXPECT_EQ(source->position(), 0.0f);

    // Time before setPosition is not added to the new position.
    advance(4000);
    source->setPosition(0.2f);
    advance(500);
    EXPECT_FLOAT_EQ(source->position(), 0.3f);
}

TEST_F(DurationSourceTest, ZeroDurationKeepsThePositionAtZero)
{
    withDuration(seconds(0));
    source->setPosition(0.7f);
    // With no duration there is nothing to divide by, so the position reads as 0 whatever was
    // stored.
    EXPECT_EQ(source->position(), 0.0f);
    source->play();
    advance(2000);
    EXPECT_EQ(source->position(), 0.0f);

    // pause() resets the position when the duration is 0, even one stored while paused.
    source->pause();
    source->setPosition(0.7f);
    source->pause();
    descriptor->setDuration(seconds(5));
    // The longer duration makes the stored value visible again: without the reset in pause() this
    // would read 0.7.
    EXPECT_EQ(source->position(), 0.0f);
}

TEST_F(DurationSourceTest, DurationChangesTakeEffectAtOnce)
{
    source->play();
    advance(2500);
    EXPECT_FLOAT_EQ(source->position(), 0.5f);
    descriptor->setDuration(seconds(10));
    EXPECT_EQ(source->duration(), 10000u);
    advance(2500);
    // What has been played is kept as a fraction, not as time: 0.5 stays, and 2500 ms of the new
    // 10000 add 0.25. Working from the total time would give 5000 / 10000 = 0.5.
    EXPECT_FLOAT_EQ(source->position(), 0.75f);
}

TEST_F(DurationSourceTest, DurationInMillisecondsWithinThe32BitRange)
{
    // The largest value is 4294967295, so 4294967 s just fits as 4294967000 ms. One second more
    // would wrap to 704 ms. The largest 64-bit count would overflow even the multiplication by
    // 1000, so the limit has to be applied before it.
    constexpr unsigned int largest = std::numeric_limits<unsigned int>::max();
    struct Case
    {
        std::int64_t seconds;
        unsigned int expected;
    } const cases[] = {
        {0, 0u},
        {5, 5000u},
        {4294967, 4294967000u},
        // Beyond 2^32 ms the count saturates instead of wrapping to a short duration.
        {4294968, largest},
        {std::numeric_limits<std::int64_t>::max(), largest},
        // A negative duration counts as none rather than as about 49 days.
        {-3, 0u},
    };
    for (Case const& c : cases) {
        descriptor->setDuration(seconds(c.seconds));
        EXPECT_EQ(source->duration(), c.expected) << c.seconds;
    }

    // A negative duration acts like zero for the position too, not just for duration().
    descriptor->setDuration(seconds(-3));
    source->setPosition(0.5f);
    EXPECT_EQ(source->position(), 0.0f);
}

TEST_F(DurationSourceTest, NotANumberPositionBecomesZeroWhenPlayed)
{
    source->setPosition(std::numeric_limits<float>::quiet_NaN());
    source->play();
    advance(1000);
    // The first reading replaces the NaN with 0, and the second that led up to it is lost.
    // Counting goes on from there, so the next 1000 ms give 0.2.
    EXPECT_FLOAT_EQ(source->position(), 0.0f);
    advance(1000);
    EXPECT_FLOAT_EQ(source->position(), 0.2f);
}

} // namespace
