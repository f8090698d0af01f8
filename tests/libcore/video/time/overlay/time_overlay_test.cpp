/*
 * Checks the overlay that combines a clock, a timer and a stopwatch: when it counts as disabled or
 * visible, what it paints, which mouse handlers it hands out and what it stores. The drawing tests
 * wait for the skins, draw into a transparent frame and count or compare pixels, so they need no
 * reference pictures. The storing tests write through one overlay or through raw stored objects
 * and read through a new overlay. A stepped clock with a fixed date keeps the texts predictable.
 */
#include "libcore/video/time/time.h"

#include "libcore/metrics/action_storage.h"
#include "libcore/video/mouse/handler.h"
#include "tests/support/pictures.h"
#include "tests/support/stepped_overlay_clock.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QThreadPool>

#include <gtest/gtest.h>
#include <json/value.h>

#include <chrono>
#include <thread>

using core::video::time::DateRole;
using core::video::time::Format;
using core::video::time::Period;
using core::video::time::Time;
using test_support::SteppedOverlayClock;

VZ_USE_TEST_MAIN(gui_application);

namespace time_overlay_test {

// The afternoon hour tells the twelve-hour text (02:05pm) from the full-day one (14:05:09), and
// day 7 in month 3 shows the order of the date parts.
std::shared_ptr<SteppedOverlayClock> steppedAt1405()
{
    return std::make_shared<SteppedOverlayClock>(QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)));
}

QImage transparentFrame()
{
    // QImage leaves new pixels uninitialised, so the fill is what makes counting painted pixels
    // meaningful.
    QImage image(1280, 720, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Lets background work in the global pool finish first and then handles the events it may have
// posted to this thread. Several rounds are made because handling one event can queue another.
void waitForSkins()
{
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Draws twice: the first draw lays the dials out for the frame's size.
QImage drawn(Time& time)
{
    waitForSkins();
    QImage frame = transparentFrame();
    time.draw(&frame);
    // Starts again from an empty frame, so nothing of the first draw stays in the result.
    frame = transparentFrame();
    time.draw(&frame);
    return frame;
}

// Counts pixels that are not fully transparent; each comparison adds 0 or 1.
int paintedPixels(QImage const& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) != 0;
    return count;
}

} // namespace time_overlay_test

using namespace time_overlay_test;

// The overlay has no switch of its own here: it stops being disabled as soon as one member is
// enabled, whichever it is. Being visible is separate, so a new overlay is visible and still
// paints nothing.
TEST(TimeOverlay, ANewOneShowsNothingAndIsDisabledUntilAMemberIsEnabled)
{
    Time time(steppedAt1405());
    EXPECT_TRUE(time.isDisabled());
    EXPECT_TRUE(time.isVisible());
    EXPECT_EQ(paintedPixels(drawn(time)), 0);
    time.timer()->enable();
    EXPECT_FALSE(time.isDisabled());
    time.timer()->disable();
    time.stopwatch()->enable();
    EXPECT_FALSE(time.isDisabled());
    // The overlay hands out the members themselves as mouse handlers; the cast gives the address
    // of their Handler part for the comparison.
    EXPECT_EQ(time.clockMouseHandler(), static_cast<core::video::mouse::Handler*>(time.clock()));
    EXPECT_EQ(time.timerMouseHandler(), static_cast<core::video::mouse::Handler*>(time.timer()));
    EXPECT_EQ(time.stopwatchMouseHandler(), static_cast<core::video::mouse::Handler*>(time.stopwatch()));
}

TEST(TimeOverlay, EachMemberDrawsIntoTheFrame)
{
    auto stepped = steppedAt1405();
    // Each case enables one member on a new overlay, so the painted pixels can only come from that
    // member.
    struct Case
    {
        char const* name;
        std::function<void(Time&)> enable;
    } const cases[] = {
        {"clock", [](Time& t) { t.clock()->enable(); }},
        {"timer", [](Time& t) { t.timer()->enable(); }},
        {"stopwatch", [](Time& t) { t.stopwatch()->enable(); }},
    };
    for (auto const& c : cases) {
        Time time(stepped);
        c.enable(time);
        QImage const frame = drawn(time);
        test_support::keepPicture(frame, QStringLiteral("time_overlay_%1").arg(QLatin1String(c.name)));
        int const painted = paintedPixels(frame);
        EXPECT_GT(painted, 1000) << c.name;
        // Around the centre, where the dial sits by default.
        QImage const outside = frame.copy(0, 0, frame.width(), frame.height() / 5);
        EXPECT_EQ(paintedPixels(outside), 0) << c.name;
    }
}

TEST(TimeOverlay, TheStopwatchLiesOnTopOfTheClock)
{
    // The same stopwatch is drawn twice, once above a clock and once alone. Its time and colour
    // must be equal in both overlays, or the pixels could differ for reasons other than the
    // stacking order.
    auto stepped = steppedAt1405();
    Time both(stepped);
    both.clock()->enable();
    both.clock()->setColor(QColor(255, 0, 0));
    both.stopwatch()->enable();
    both.stopwatch()->setColor(QColor(0, 0, 255));
    // 8 * 3600 + 8 * 60 + 8 = 29288 seconds, shown as 08:08:08.
    both.stopwatch()->setTime(8 * 3600 + 8 * 60 + 8);
    QImage const frame = drawn(both);
    test_support::keepPicture(frame, QStringLiteral("time_overlay_clock_under_stopwatch"));

    Time alone(stepped);
    alone.stopwatch()->enable();
    alone.stopwatch()->setColor(QColor(0, 0, 255));
    alone.stopwatch()->setTime(8 * 3600 + 8 * 60 + 8);
    QImage const stopwatch = drawn(alone);

    int covered = 0;
    int differing = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            QRgb const top = stopwatch.pixel(x, y);
            // Half-transparent edge pixels let the clock shine through even when the order is
            // right, so only fully opaque ones are compared.
            if (qAlpha(top) != 255)
                continue;
            ++covered;
            differing += frame.pixel(x, y) != top;
        }
    }
    // Without this a stopwatch that painted nothing would pass, since no pixel would differ.
    ASSERT_GT(covered, 100);
    EXPECT_EQ(differing, 0) << "where the stopwatch paints solidly nothing of the clock shows";
}

TEST(TimeOverlay, InvisibleHidesAllFromFrameAndMouseWhileTheyTick)
{
    auto stepped = steppedAt1405();
    Time time(stepped);
    time.clock()->enable();
    time.timer()->enable();
    time.stopwatch()->enable();
    time.stopwatch()->start();
    // Proves that there is something to hide; otherwise the zero further down would say nothing.
    ASSERT_GT(paintedPixels(drawn(time)), 0);

    time.setVisible(false);
    EXPECT_FALSE(time.isVisible());
    EXPECT_FALSE(time.isDisabled());
    EXPECT_EQ(paintedPixels(drawn(time)), 0);
    // The point is the centre, where the dials sit by default. A hidden member must not claim the
    // events, so the handlers return false and nothing gains the focus.
    for (auto* handler : {time.clockMouseHandler(), time.timerMouseHandler(), time.stopwatchMouseHandler()}) {
        EXPECT_FALSE(handler->mouseMoveEvent(QPointF(0.5, 0.5), Qt::NoModifier));
        EXPECT_FALSE(handler->mouseLeftButtonPressEvent(QPointF(0.5, 0.5)));
    }
    EXPECT_FALSE(time.isFocused());
    // Hiding stops neither the ticks nor the count: three seconds passed while nothing was drawn.
    stepped->advance(3000);
    EXPECT_EQ(time.stopwatch()->time(), 3);

    time.clock()->setVisible(true);
    EXPECT_TRUE(time.isVisible()) << "any visible member makes the overlay visible";
}

TEST(TimeOverlay, ASecondInstanceRestoresEverything)
{
    auto stepped = steppedAt1405();
    QString const node = QStringLiteral("time_overlay_test_everything");
    Format format;
    format.period = Period::FullDay;
    format.showSeconds = true;
    format.dateRole = DateRole::DDMMYYYY;
    {
        // The first overlay lives in its own block and is gone before the second one reads the
        // node.
        Time time(stepped);
        time.initFromRoot(node);
        time.clock()->enable();
        time.clock()->setFormat(format);
        time.clock()->setColor(QColor(10, 20, 30));
        time.clock()->setScale(1.2f);
        time.clock()->setRect(QRectF(0.25, 0.75, 0, 0));
        // The timer is left disabled on purpose of the check below: its time and skin must be
        // stored all the same, and it must come back disabled.
        time.timer()->setTime(125);
        time.timer()->setSkin(QStringLiteral(":plugins/clocks/clock6.svg"));
        time.stopwatch()->enable();
        time.stopwatch()->setTime(7);
        // Hides one member only. The timer has to come back visible, so visibility is stored for
        // each member separately.
        time.stopwatch()->setVisible(false);
        ASSERT_TRUE(time.save(true));
        test_support::StoredVariants stored(time.ID());
        for (char const* field : {"clock", "timer", "stopwatch"}) {
            // The stored objects are nested: the overlay refers to one object for each member, and
            // each of those refers to one for its dial.
            test_support::StoredVariants member(stored.getObjectID(QString::fromLatin1(field)));
            EXPECT_GE(member.getObjectID(QStringLiteral("dial")), 0) << field;
        }
    }
    Time again(stepped);
    again.initFromRoot(node);
    EXPECT_FALSE(again.clock()->isDisabled());
    EXPECT_EQ(again.clock()->format(), format);
    EXPECT_EQ(again.clock()->text(), QStringLiteral("[14:05:09 07/03/2024]"));
    EXPECT_EQ(again.clock()->color(), QColor(10, 20, 30));
    EXPECT_FLOAT_EQ(again.clock()->scale(), 1.2f);
    // Only the position is compared, as the rectangle was set without a size.
    EXPECT_EQ(again.clock()->rect().topLeft(), QPointF(0.25, 0.75));
    EXPECT_TRUE(again.timer()->isDisabled());
    EXPECT_EQ(again.timer()->time(), 125);
    EXPECT_EQ(again.timer()->skin(), QStringLiteral(":plugins/clocks/clock6.svg"));
    EXPECT_FALSE(again.stopwatch()->isDisabled());
    EXPECT_EQ(again.stopwatch()->time(), 7);
    EXPECT_FALSE(again.stopwatch()->isVisible());
    EXPECT_TRUE(again.timer()->isVisible());
    EXPECT_FALSE(again.timer()->isStarted());
}

TEST(TimeOverlay, ValuesOfTheEarlierDisplaysAreRead)
{
    // The earlier displays kept their switch, rectangle, colour and visibility in their own objects.
    auto member = [](QVariantMap const& values) {
        // Builds one member's object from raw values and returns its ID. The wrapper ends with the
        // lambda while the stored values stay, so the root can refer to them by that ID.
        test_support::StoredValues object;
        object.initIntoSettings();
        for (auto it = values.begin(); it != values.end(); ++it)
            EXPECT_TRUE(object.setValue(it.key(), it.value()));
        return object.ID();
    };
    test_support::StoredValues root(QStringLiteral("time_overlay_test_earlier"));
    ASSERT_TRUE(root.setObjectID(
        QStringLiteral("clock"),
        member({{"enabled", true}, {"rect", QRectF(0.1, 0.2, 0.2, 0.1)}, {"color", QColor(200, 100, 50)}}), false));
    ASSERT_TRUE(root.setObjectID(QStringLiteral("timer"), member({{"enabled", false}, {"visible", false}}), false));
    // A switch that cannot be read as a boolean leaves the member disabled.
    ASSERT_TRUE(root.setObjectID(QStringLiteral("stopwatch"), member({{"enabled", "garbage"}}), false));

    Time time(steppedAt1405());
    time.load(root.ID());
    EXPECT_FALSE(time.clock()->isDisabled());
    EXPECT_EQ(time.clock()->color(), QColor(200, 100, 50));
    // The stored rectangle is turned into its centre: x = 0.1 + 0.2 / 2 = 0.2 and y = 0.2 + 0.1 /
    // 2 = 0.25.
    EXPECT_NEAR(time.clock()->rect().x(), 0.2, 1e-9);
    EXPECT_NEAR(time.clock()->rect().y(), 0.25, 1e-9);
    // No format was stored, so the clock falls back to twelve hours without seconds or date.
    EXPECT_EQ(time.clock()->text(), QStringLiteral("[02:05pm]"));
    EXPECT_TRUE(time.timer()->isDisabled());
    EXPECT_FALSE(time.timer()->isVisible());
    EXPECT_TRUE(time.stopwatch()->isDisabled());

    // A full save moves them into the dials' own objects.
    ASSERT_TRUE(time.save(true));
    Time again(steppedAt1405());
    again.load(root.ID());
    EXPECT_FALSE(again.clock()->isDisabled());
    EXPECT_EQ(again.clock()->color(), QColor(200, 100, 50));
    EXPECT_GE(test_support::StoredValues(time.clock()->ID()).getObjectID(QStringLiteral("dial")), 0);
}

TEST(TimeOverlay, AShownDialCountsAsUsageOfItsSkin)
{
    auto recorded = [](std::string const& skin) {
        // Looks up the list of recorded durations under the skin's short name, which is clock6 for
        // the file clock6.svg.
        Json::Value const all = core::metrics::ActionStorage::generateJson();
        return all["duration"]["video_time"][skin].size();
    };
    // The storage is shared by the whole process and may already hold entries, so the test
    // compares with this count and not with zero.
    auto const before = recorded("clock6");
    Time time(steppedAt1405());
    time.timer()->setSkin(QStringLiteral(":plugins/clocks/clock6.svg"));
    time.timer()->enable();
    // Usage is kept in whole seconds of the wall clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // Disabling the dial ends its time on screen, and that adds exactly one entry.
    time.timer()->disable();
    EXPECT_EQ(recorded("clock6"), before + 1);
    // Lets pending background work finish before the overlay is destroyed at the end of the test.
    waitForSkins();
}
