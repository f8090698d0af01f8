// What the time panel sets, seen in the engine's composed live frames: the clock switched on shows and changes each
// second, its skin, colour, opacity and format change what is drawn, the timer counts down and stops at 0, the
// stopwatch runs and stops.
#include "tests/support/frame_compare.h"
#include "tests/ui/tools/clock/time_view_fixture.h"

#include <QElapsedTimer>

namespace time_panel_test {

namespace {

QColor const background(40, 60, 90);

// How far a pixel lies from the background, over the three channels.
int distance(QRgb pixel)
{
    return std::abs(qRed(pixel) - background.red()) + std::abs(qGreen(pixel) - background.green()) +
           std::abs(qBlue(pixel) - background.blue());
}

// The box round the pixels that differ clearly from the plain background; empty when none does.
QRect drawnBox(QImage const& frame)
{
    int left = frame.width(), top = frame.height(), right = -1, bottom = -1;
    for (int y = 0; y < frame.height(); ++y) {
        auto const* const line = reinterpret_cast<QRgb const*>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            if (distance(line[x]) > 60) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

int differingPixels(QImage const& a, QImage const& b)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        auto const* const one = reinterpret_cast<QRgb const*>(a.constScanLine(y));
        auto const* const two = reinterpret_cast<QRgb const*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (one[x] != two[x])
                ++count;
    }
    return count;
}

} // namespace

class TimeFramesTest : public TimeViewTest
{
protected:
    TimeFramesTest() { rendering = Rendering::AsWhileShown; }

    // The frame once what the last change drew has reached it.
    QImage frameAfter(int ms = 300)
    {
        settle(ms);
        return freshFrame();
    }
};

// The clock switched on from its page shows, with seconds its picture changes each second, and each format and the
// skin change what is drawn; opacity 50 leaves it half blended into the background.
TEST_F(TimeFramesTest, TheClockShowsAsThePageSetsIt)
{
    showPanel();
    ClockWidget* const page = view->clockPage();
    QImage const bare = frameAfter();
    ASSERT_FALSE(bare.isNull());
    EXPECT_TRUE(drawnBox(bare).isEmpty()) << "nothing is drawn while the clock is off";

    clickSwitch(page);
    auto const clock = engineTime()->clock();
    ASSERT_FALSE(clock->isDisabled());
    if (!clock->format().showSeconds)
        click(part<ui::controls::CheckBox>(page, "clockSeconds"));
    ASSERT_TRUE(clock->format().showSeconds);
    QImage const shown = frameAfter();
    QRect const withSeconds = drawnBox(shown);
    ASSERT_FALSE(withSeconds.isEmpty()) << "the clock shows in the frames";

    // Within two seconds the seconds move, inside the clock's own region.
    QElapsedTimer waited;
    waited.start();
    QImage later;
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            later = freshFrame();
            return differingPixels(shown, later) > 0;
        },
        2500));
    EXPECT_LT(waited.elapsed(), 2500);
    EXPECT_TRUE(withSeconds.adjusted(-4, -4, 4, 4).contains(drawnBox(later)));

    // Each choice of the format changes the drawn width.
    struct Row
    {
        char const* name;
        std::function<void()> choose;
    };
    auto const pickDate = [&](int row) {
        auto* const dates = part<ui::controls::ComboBox>(page, "clockDateFormat");
        click(dates);
        auto* const list = dates->findChild<ui::controls::ComboBoxView*>();
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return list && list->isVisible(); }));
        click(list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
    };
    Row const rows[] = {
        {"no seconds", [&] { click(part<ui::controls::CheckBox>(page, "clockSeconds")); }},
        {"24 hours", [&] { click(part<ui::controls::FlatButton>(page, "clock24Hours")); }},
        {"12 hours", [&] { click(part<ui::controls::FlatButton>(page, "clock12Hours")); }},
        {"DD/MM/YY", [&] { pickDate(1); }},
        {"DD/MM/YYYY", [&] { pickDate(3); }},
        {"MM/DD/YY", [&] { pickDate(2); }},
        {"MM/DD/YYYY", [&] { pickDate(4); }},
        {"no date", [&] { pickDate(0); }},
    };
    int width = withSeconds.width();
    QMap<int, int> dateWidths;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        core::video::time::Format const before = clock->format();
        row.choose();
        ASSERT_NE(clock->format(), before) << "the choice reached the clock";
        int const now = drawnBox(frameAfter()).width();
        bool const sameLength = QByteArray(row.name).startsWith("MM/DD");
        if (!sameLength)
            EXPECT_NE(now, width) << "the drawn width follows the format";
        width = now;
    }

    // Opacity 50: where the clock draws, the pixels lie between its opaque colour and the background.
    QImage const opaque = frameAfter();
    auto* const opacity = part<ui::controls::NumberEdit>(page, "timeOpacityField");
    click(opacity->lineEdit());
    ASSERT_TRUE(test_support::pressKeys({"ctrl+a", "BackSpace", "BackSpace", "BackSpace"}));
    type(QStringLiteral("50"));
    ASSERT_TRUE(test_support::pressKeys({"Return"}));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return std::abs(clock->color().alphaF() - 0.5) < 0.01; }));
    QImage const half = frameAfter();
    QRect const box = drawnBox(opaque);
    int brighter = 0, dimmer = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            int const full = distance(opaque.pixel(x, y));
            int const halfway = distance(half.pixel(x, y));
            if (full > 90) {
                ++brighter;
                if (halfway < full - 30)
                    ++dimmer;
            }
        }
    ASSERT_GT(brighter, 20);
    EXPECT_GT(dimmer, brighter * 3 / 4) << "the drawn pixels are half blended";
    // Another skin draws another picture.
    QImage const plain = frameAfter();
    auto* const skinButton = part<ui::tools::clock::TimeStyle>(page, "timeSkinButton");
    click(skinButton);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return skinButton->styleList() != nullptr; }));
    settle(300);
    ui::tools::clock::StyleElement* other = nullptr;
    for (auto* const row : skinButton->styleList()->findChildren<ui::tools::clock::StyleElement*>())
        if (row->skinId() != clock->skin() && !other)
            other = row;
    ASSERT_NE(other, nullptr);
    click(other);
    ASSERT_EQ(clock->skin(), other->skinId());
    QImage const skinned = frameAfter(1100);
    EXPECT_GT(differingPixels(plain, skinned), 50) << "the new skin shows";
}

// The timer set to 00:00:03 by typing counts down in the frames and stops at 0; the stopwatch's picture moves only
// while it runs.
// A fixture of its own, so that each ctest entry stays short.
class TimeCounterFramesTest : public TimeFramesTest
{
};

TEST_F(TimeCounterFramesTest, TheCountersCountInTheFrames)
{
    showPanel();
    clickHeader(view->timerPage());
    TimerWidget* const page = view->timerPage();
    auto const timer = engineTime()->timer();
    clickSwitch(page);
    ASSERT_FALSE(timer->isDisabled());
    auto* const field = page->timeField()->lineEdit();
    click(field, QPoint(int(30_dpx), field->height() / 2));
    field->setTextCursorPosition(0);
    type(QStringLiteral("000003"));
    ASSERT_EQ(timer->time(), 3);
    QImage const atThree = frameAfter();
    ASSERT_FALSE(drawnBox(atThree).isEmpty());
    click(part<ui::controls::FlatButton>(page, "counterPlayButton"));
    ASSERT_TRUE(timer->isStarted());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return differingPixels(atThree, freshFrame()) > 0; }, 2500))
        << "the count shows in the frames";
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !timer->isStarted(); }, 8000)) << "it stops";
    EXPECT_EQ(timer->time(), 0);
    EXPECT_FALSE(page->isStarted());
    QImage const atZero = frameAfter();
    QTest::qWait(1200);
    EXPECT_EQ(differingPixels(atZero, freshFrame()), 0) << "stopped at 0";
    click(part<ui::controls::FlatButton>(page, "counterPlayButton"));
    EXPECT_FALSE(timer->isStarted()) << "a start at 0 does nothing";
    clickSwitch(page);

    clickHeader(view->stopwatchPage());
    TimerWidget* const watch = view->stopwatchPage();
    auto const stopwatch = engineTime()->stopwatch();
    clickSwitch(watch);
    ASSERT_FALSE(stopwatch->isDisabled());
    QImage const still = frameAfter();
    click(part<ui::controls::FlatButton>(watch, "counterPlayButton"));
    ASSERT_TRUE(stopwatch->isStarted());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return differingPixels(still, freshFrame()) > 0; }, 2500));
    click(part<ui::controls::FlatButton>(watch, "counterPlayButton"));
    ASSERT_FALSE(stopwatch->isStarted());
    QImage const stopped = frameAfter();
    QTest::qWait(1200);
    EXPECT_EQ(differingPixels(stopped, freshFrame()), 0) << "stopped means still";
    click(part<ui::controls::FlatButton>(watch, "counterResetButton"));
    EXPECT_EQ(differingPixels(still, frameAfter()), 0) << "the reset shows the set time again";
}

} // namespace time_panel_test
