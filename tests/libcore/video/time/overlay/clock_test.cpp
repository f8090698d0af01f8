/*
 * Runs a clock on a time source that the tests move by hand, so ticks and texts can be checked to
 * the millisecond without waiting. The test and the clock share the source: advance() lets a due
 * tick happen, and the text the clock then shows tells which time it read. Enabling starts the
 * ticking and visibility only governs drawing and the mouse, so the two are tested apart. Drawing
 * also needs the dial's skin, which settleSkins() lets in from the thread pool.
 */
#include "libcore/video/time/clock.h"

#include "libcore/video/time/format.h"
#include "tests/support/stepped_overlay_clock.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

using core::video::time::Clock;
using core::video::time::DateRole;
using core::video::time::Format;
using core::video::time::Period;
using test_support::SteppedOverlayClock;

VZ_USE_TEST_MAIN(gui_application);

namespace clock_test {

// The day and the month differ, so a format that swaps them shows: 07/03 against 03/07.
QDateTime at(int hour, int minute, int second)
{
    return QDateTime(QDate(2024, 3, 7), QTime(hour, minute, second));
}

Format formatOf(Period period, bool seconds, DateRole date)
{
    Format format;
    format.period = period;
    format.showSeconds = seconds;
    format.dateRole = date;
    return format;
}

// Lets the dial's skin come back from the pool.
void settleSkins()
{
    QThreadPool::globalInstance()->waitForDone();
    // The finished skin still has to arrive through this thread's event queue; several passes also
    // handle events posted by earlier ones.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace clock_test

using namespace clock_test;

TEST(TimeClock, ShowsTheInjectedTimeInItsFormat)
{
    auto stepped = std::make_shared<SteppedOverlayClock>(at(14, 5, 9));
    Clock clock(stepped);
    clock.enable();
    EXPECT_EQ(clock.text(), QStringLiteral("[02:05pm]")) << "the default format";
    struct Case
    {
        Format format;
        char const* text;
    } const cases[] = {
        {formatOf(Period::FullDay, true, DateRole::DDMMYYYY), "[14:05:09 07/03/2024]"},
        {formatOf(Period::HalfDay, true, DateRole::None), "[02:05:09pm]"},
        {formatOf(Period::FullDay, false, DateRole::MMDDYY), "[14:05 03/07/24]"},
    };
    for (auto const& c : cases) {
        // The text changes at once, with no advance() in between. The clock must be enabled for
        // that, as a hidden one is not updated.
        clock.setFormat(c.format);
        EXPECT_EQ(clock.text(), QString::fromLatin1(c.text));
        EXPECT_EQ(clock.format(), c.format);
    }
}

TEST(TimeClock, TicksExactlyWhileEnabledAndReadsTheTimeAfresh)
{
    auto stepped = std::make_shared<SteppedOverlayClock>(at(23, 59, 58));
    Clock clock(stepped);
    EXPECT_FALSE(clock.isTicking()) << "a new clock is hidden";
    clock.setFormat(formatOf(Period::FullDay, true, DateRole::None));
    EXPECT_FALSE(clock.isTicking());
    // The dial's starting text, without the brackets the clock puts around a time.
    EXPECT_EQ(clock.text(), QStringLiteral("00:00:00")) << "a hidden clock is not updated";

    clock.enable();
    EXPECT_TRUE(clock.isTicking());
    EXPECT_EQ(clock.text(), QStringLiteral("[23:59:58]"));
    stepped->advance(1000);
    EXPECT_EQ(clock.text(), QStringLiteral("[23:59:59]"));
    // A late tick shows the time it comes at, not one second on.
    stepped->jump(5000);
    // 23:59:59 plus the jump of 5 seconds plus this one is 00:00:05; a clock that counted its
    // ticks would show 00:00:00.
    stepped->advance(1000);
    EXPECT_EQ(clock.text(), QStringLiteral("[00:00:05]"));
    // The wall clock is set back.
    stepped->setLocalTime(at(8, 0, 0));
    stepped->advance(1000);
    EXPECT_EQ(clock.text(), QStringLiteral("[08:00:01]"));

    clock.disable();
    EXPECT_FALSE(clock.isTicking());
    stepped->advance(3000);
    EXPECT_EQ(clock.text(), QStringLiteral("[08:00:01]"));
}

TEST(TimeClock, SetFormatRestartsTheTick)
{
    auto stepped = std::make_shared<SteppedOverlayClock>(at(10, 0, 0));
    Clock clock(stepped);
    QSignalSpy formatSpy(&clock, &Clock::formatChanged);
    clock.setFormat(formatOf(Period::FullDay, true, DateRole::None));
    clock.enable();
    stepped->advance(600);
    // The same format as before still emits formatChanged and starts a new full second.
    clock.setFormat(formatOf(Period::FullDay, true, DateRole::None));
    EXPECT_EQ(formatSpy.count(), 2);
    // Now 1500 ms after enabling but 900 ms after the change. A tick left over from enabling would
    // have come at 1000 ms and shown 10:00:01.
    stepped->advance(900);
    EXPECT_EQ(clock.text(), QStringLiteral("[10:00:00]")) << "no tick 400 ms after the change";
    stepped->advance(100);
    EXPECT_EQ(clock.text(), QStringLiteral("[10:00:01]"));
}

TEST(TimeClock, AnInvisibleClockTicksButIsNotDrawnAndIgnoresTheMouse)
{
    auto stepped = std::make_shared<SteppedOverlayClock>(at(10, 0, 0));
    Clock clock(stepped);
    clock.setFormat(formatOf(Period::FullDay, true, DateRole::None));
    clock.enable();
    clock.setScale(1.0f);
    // Without the skin the dial draws nothing, and the check of the visible clock would fail.
    settleSkins();
    QImage frame(640, 360, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    QImage const empty = frame.copy();
    clock.draw(&frame);
    ASSERT_NE(frame, empty) << "the visible clock draws";

    // The dial sits centred; its centre is under the pointer.
    QPointF const centre(0.5, 0.5);
    EXPECT_TRUE(clock.mouseMoveEvent(centre, Qt::NoModifier));
    EXPECT_TRUE(clock.mouseLeftButtonPressEvent(centre));
    EXPECT_TRUE(clock.isFocused());

    clock.setVisible(false);
    EXPECT_FALSE(clock.isFocused());
    // The release ends the drag that began while visible.
    clock.mouseLeftButtonReleaseEvent(centre);
    EXPECT_FALSE(clock.mouseMoveEvent(centre, Qt::NoModifier));
    EXPECT_FALSE(clock.mouseLeftButtonPressEvent(centre));
    QImage hiddenFrame(frame.size(), frame.format());
    hiddenFrame.fill(Qt::transparent);
    QImage const blank = hiddenFrame.copy();
    clock.draw(&hiddenFrame);
    EXPECT_EQ(hiddenFrame, blank) << "nothing drawn";
    stepped->advance(2000);
    EXPECT_EQ(clock.text(), QStringLiteral("[10:00:02]"));
    EXPECT_TRUE(clock.isTicking());

    clock.setVisible(true);
    // Had the release been dropped while the clock was invisible, the drag would still be on and
    // the focus would come back here.
    EXPECT_FALSE(clock.isFocused()) << "the release reached the dial while hidden";
}

TEST(TimeClock, ASecondInstanceRestoresFormatVisibilityAndDial)
{
    auto stepped = std::make_shared<SteppedOverlayClock>(at(9, 30, 0));
    Format const format = formatOf(Period::FullDay, false, DateRole::DDMMYY);
    int id = -1;
    {
        Clock clock(stepped);
        // Saved first to get an ID to load by. There is no save after the changes, so they have to
        // be stored as they are made.
        ASSERT_TRUE(clock.save(true));
        id = clock.ID();
        clock.enable();
        clock.setFormat(format);
        clock.setSkin(QStringLiteral(":plugins/clocks/clock6.svg"));
        clock.setVisible(false);
    }
    Clock again(stepped);
    again.load(id);
    EXPECT_EQ(again.format(), format);
    EXPECT_FALSE(again.isVisible());
    EXPECT_FALSE(again.isDisabled());
    EXPECT_TRUE(again.isTicking());
    EXPECT_EQ(again.skin(), QStringLiteral(":plugins/clocks/clock6.svg"));
    EXPECT_EQ(again.text(), QStringLiteral("[09:30 07/03/24]"));

    // A stored format of another type gives the default one.
    test_support::StoredValues stored(id);
    // An int can't be read as a Format, so the load has to fall back to the default instead of the
    // format stored before.
    ASSERT_TRUE(stored.setValue(QStringLiteral("format"), 42));
    Clock third(stepped);
    third.load(id);
    EXPECT_EQ(third.format(), Format());
}
