#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/controls/sliders/pixel_runs.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/controls/slider.h"

#include <QApplication>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QToolTip>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

VZ_TEST_MAIN(sliders_widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::common::VisualState;
using ui::controls::Slider;

std::pair<int, int> sliderColumnsOf(QImage const& image, int row, QColor const& color)
{
    return test_support::pixelRun(image, Qt::Horizontal, row, test_support::opaquePixelOf(color));
}

std::pair<int, int> sliderRowsOf(QImage const& image, int column, QColor const& color)
{
    return test_support::pixelRun(image, Qt::Vertical, column, test_support::opaquePixelOf(color));
}

bool sliderPainted(QImage const& image, int x, int y)
{
    return image.pixelColor(x, y).alpha() > 0;
}

// At 72 DPI a design point is a pixel: the handle is 12 across, the track 2 thick, the band 12 high.
class SliderTest : public test_support::ThemedWidgets
{
protected:
    void finishAnimations() { stepAt(m_now + 1000); }
    QColor accent() const { return ui::common::currentTheme()->accent().normal(0); }
    QColor dot() const { return ui::common::currentTheme()->icon().hover(0); }
};

struct SliderPlaceCase
{
    Qt::Orientation orientation;
    int value;  // of the range 0 to 100, on a slider 200 long
    int centre; // the handle's centre along the slider
};

class SliderPlaceTest : public SliderTest, public ::testing::WithParamInterface<SliderPlaceCase>
{
};

// The handle's centre runs from half a handle inside one end to half a handle inside the other; a vertical slider
// has its minimum at the top.
TEST_P(SliderPlaceTest, HandleCentreKeepsHalfAHandleFromTheEnds)
{
    SliderPlaceCase const c = GetParam();
    Slider slider(c.orientation);
    slider.setRange(0, 100);
    slider.setColorizeSubTrack(false);
    slider.setValue(c.value);
    bool const horizontal = c.orientation == Qt::Horizontal;
    slider.resize(horizontal ? QSize(200, slider.sizeHint().height()) : QSize(slider.sizeHint().width(), 200));
    EXPECT_EQ(slider.sizeHint(), QSize(12, 12));

    QImage const image = test_support::paintedAlone(slider);
    auto const [first, last] = horizontal ? sliderColumnsOf(image, 6, accent()) : sliderRowsOf(image, 6, accent());
    ASSERT_GE(first, 0) << "the handle is drawn";
    EXPECT_NEAR((first + last + 1) / 2.0, c.centre, 1.0);
    EXPECT_NEAR(last - first + 1, 12, 2);
}

INSTANTIATE_TEST_SUITE_P(Places, SliderPlaceTest,
                         ::testing::Values(SliderPlaceCase{Qt::Horizontal, 0, 6},
                                           SliderPlaceCase{Qt::Horizontal, 100, 194},
                                           SliderPlaceCase{Qt::Horizontal, 50, 100},
                                           SliderPlaceCase{Qt::Vertical, 0, 6},
                                           SliderPlaceCase{Qt::Vertical, 100, 194}));

// The track itself reaches both ends of the slider, and a track width set in pixels is drawn that thick.
TEST_F(SliderTest, TrackReachesTheEndsAtItsWidth)
{
    Slider slider;
    slider.setRange(0, 100);
    slider.setValue(50);
    slider.resize(200, 12);
    QImage image = test_support::paintedAlone(slider);
    EXPECT_TRUE(sliderPainted(image, 0, 6));
    EXPECT_TRUE(sliderPainted(image, 199, 6));
    EXPECT_FALSE(sliderPainted(image, 30, 2)) << "nothing above the track";
    EXPECT_EQ(sliderRowsOf(image, 30, accent()), std::make_pair(5, 6)) << "2 pixels of coloured track";
    stepAt(m_now + 1000); // the state fades end before the picture
    test_support::keepWidgetPicture(slider, QStringLiteral("slider_half"));

    slider.setTrackWidth(6);
    image = test_support::paintedAlone(slider);
    EXPECT_EQ(sliderRowsOf(image, 30, accent()), std::make_pair(3, 8));
}

struct SliderClickCase
{
    Qt::Orientation orientation;
    int at; // where along the slider, 200 long, range 0 to 100
    int value;
};

class SliderClickTest : public SliderTest, public ::testing::WithParamInterface<SliderClickCase>
{
};

// A click jumps the handle to the pointer: the distance from the handle line's start over its length (188), taken
// toward zero and then bounded, so a click before the start lands on the minimum and one past the end on the
// maximum.
TEST_P(SliderClickTest, ClickJumpsToThePointer)
{
    SliderClickCase const c = GetParam();
    Slider slider(c.orientation);
    slider.setRange(0, 100);
    slider.setValue(50);
    bool const horizontal = c.orientation == Qt::Horizontal;
    slider.resize(horizontal ? QSize(200, 12) : QSize(12, 200));
    showTopLevel(&slider);
    QSignalSpy values(&slider, &QAbstractSlider::valueChanged);

    QPoint const at = horizontal ? QPoint(c.at, 6) : QPoint(6, c.at);
    test_support::moveCursorTo(&slider, at);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(slider.isSliderDown());
    EXPECT_EQ(slider.visualState(), VisualState::pressed);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(slider.isSliderDown());
    EXPECT_EQ(slider.value(), c.value);
    EXPECT_EQ(values.count(), c.value == 50 ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Clicks, SliderClickTest,
                         ::testing::Values(SliderClickCase{Qt::Horizontal, 3, 0},
                                           SliderClickCase{Qt::Horizontal, 100, 50},
                                           SliderClickCase{Qt::Horizontal, 150, 76},
                                           SliderClickCase{Qt::Horizontal, 194, 100},
                                           SliderClickCase{Qt::Horizontal, 199, 100},
                                           SliderClickCase{Qt::Vertical, 10, 2}, SliderClickCase{Qt::Vertical, 2, 0}));

// A drag follows the pointer while the button is held; a move without a button does nothing.
TEST_F(SliderTest, DragFollowsOnlyWhileHeld)
{
    Slider slider;
    slider.setRange(0, 100);
    slider.resize(200, 12);
    showTopLevel(&slider);
    test_support::moveCursorTo(&slider, QPoint(6, 6));
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    test_support::dragTo(&slider, QPoint(100, 6));
    EXPECT_EQ(slider.sliderPosition(), 50);
    test_support::dragTo(&slider, QPoint(500, 6));
    EXPECT_EQ(slider.sliderPosition(), 100);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(190, 6));
    EXPECT_EQ(slider.value(), 100);

    test_support::dragTo(&slider, QPoint(20, 6), Qt::NoButton);
    EXPECT_EQ(slider.value(), 100);
}

// The round handle shows its inner dot only while hovered; the visual state goes hover, pressed, hover, normal, and
// every leave is announced, also one while the slider is down.
TEST_F(SliderTest, HoverDotAndVisualStates)
{
    Slider slider;
    slider.setRange(0, 100);
    slider.setValue(50);
    slider.setColorizeSubTrack(false);
    slider.resize(200, 12);
    showTopLevel(&slider);
    std::vector<VisualState> states;
    QObject::connect(&slider, &Slider::changedState, [&](VisualState state) { states.push_back(state); });
    int leaves = 0;
    QObject::connect(&slider, &Slider::mouseLeavedSlider, [&](QEvent* event) {
        EXPECT_EQ(event->type(), QEvent::Leave);
        ++leaves;
    });

    EXPECT_EQ(sliderColumnsOf(test_support::paintedAlone(slider), 6, dot()).first, -1) << "no dot at rest";
    test_support::moveCursorTo(&slider, QPoint(100, 6));
    stepAt(m_now + 100);
    auto const growing = sliderColumnsOf(test_support::paintedAlone(slider), 6, dot());
    finishAnimations();
    auto const grown = sliderColumnsOf(test_support::paintedAlone(slider), 6, dot());
    ASSERT_GE(grown.first, 0);
    EXPECT_NEAR(grown.second - grown.first + 1, 8, 2) << "the dot is 8 across";
    EXPECT_LT(growing.second - growing.first, grown.second - grown.first) << "it grows over 200 ms";
    stepAt(m_now + 1000); // the state fades end before the picture
    test_support::keepWidgetPicture(slider, QStringLiteral("slider_hover"));

    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(100, 6));
    test_support::moveCursorAway();
    EXPECT_EQ(leaves, 1) << "leaving while down";
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(100, 6));
    finishAnimations();
    EXPECT_EQ(sliderColumnsOf(test_support::paintedAlone(slider), 6, dot()).first, -1)
        << "pressed without hover shows no dot";
    test_support::moveCursorTo(&slider, QPoint(100, 6));
    test_support::moveCursorAway();
    EXPECT_EQ(leaves, 2);
    EXPECT_EQ(states, (std::vector<VisualState>{VisualState::hover, VisualState::pressed, VisualState::normal,
                                                VisualState::hover, VisualState::normal}));

    slider.setEnabled(false);
    test_support::moveCursorTo(&slider, QPoint(100, 6));
    EXPECT_EQ(slider.visualState(), VisualState::disabled);
    test_support::moveCursorAway();
    finishAnimations();
    EXPECT_EQ(sliderColumnsOf(test_support::paintedAlone(slider), 6, dot()).first, -1);
    stepAt(m_now + 1000); // the state fades end before the picture
    test_support::keepWidgetPicture(slider, QStringLiteral("slider_disabled"));
}

// An icon handle starts at the hover dot's size and takes its state's size at the first state change: 10 hovered
// and pressed, 12 otherwise; it is drawn in the slider's visual state.
TEST_F(SliderTest, IconHandleTakesTheSizeOfItsState)
{
    Slider slider(QStringLiteral(":images/common/play_pause"), Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setValue(50);
    slider.setColorizeSubTrack(false);
    slider.resize(200, 12);
    showTopLevel(&slider);
    // What the icon covers: the painted pixels off the track's two rows.
    auto iconArea = [&] {
        QImage const image = test_support::paintedAlone(slider);
        int area = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((y < 5 || y > 6) && sliderPainted(image, x, y))
                    ++area;
        return area;
    };
    int const atStart = iconArea();
    EXPECT_GT(atStart, 0);

    test_support::moveCursorTo(&slider, QPoint(100, 6));
    finishAnimations();
    int const hovered = iconArea();
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(100, 6));
    finishAnimations();
    int const pressed = iconArea();
    // The pressed picture is blue (#3D8BFF), the others grey.
    auto const blue = [](QColor const& pixel) { return pixel.alpha() > 128 && pixel.blue() - pixel.red() > 100; };
    EXPECT_GE(test_support::pixelRun(test_support::paintedAlone(slider), Qt::Vertical, 100, blue).first, 0);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(100, 6));
    test_support::moveCursorAway();
    finishAnimations();
    int const normal = iconArea();
    EXPECT_EQ(test_support::pixelRun(test_support::paintedAlone(slider), Qt::Vertical, 100, blue).first, -1);
    EXPECT_LT(atStart, hovered);
    EXPECT_EQ(hovered, pressed);
    EXPECT_LT(hovered, normal);
    stepAt(m_now + 1000); // the state fades end before the picture
    test_support::keepWidgetPicture(slider, QStringLiteral("slider_icon_handle"));
}

// Sizes of the handle's states given by the caller: the greatest sets the slider's thickness and keeps the handle
// half of it inside the ends, and an icon handle takes its state's size at once, without growing into it.
TEST_F(SliderTest, HandleStatesSizeSetsThicknessAndPlace)
{
    Slider slider(QStringLiteral(":images/common/play_pause"), Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setValue(0);
    slider.setColorizeSubTrack(false);
    slider.setHandleStatesSize(QSizeF(16, 16), QSizeF(20, 20), QSizeF(18, 18));
    EXPECT_EQ(slider.sizeHint(), QSize(20, 20));
    EXPECT_EQ(slider.minimumSizeHint(), QSize(20, 20));
    slider.resize(200, 20);
    // The icon's columns: those painted off the track's two rows (9 and 10).
    QImage const image = test_support::paintedAlone(slider);
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if ((y < 9 || y > 10) && sliderPainted(image, x, y)) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    ASSERT_GE(first, 0) << "the icon is drawn off the track";
    // The picture fills a little under half of its square: 7 columns at 16, 3 or 4 at the hover dot's 8.
    EXPECT_GE(last - first + 1, 6) << "at its normal size already";
    EXPECT_NEAR((first + last + 1) / 2.0, 10, 1.0) << "half the widest handle inside the start";
}

struct SliderSubTrackCase
{
    double start; // the fraction where the coloured part begins
    int value;    // of 0 to 100 on a slider 200 long; the handle line runs from 6 to 194
    int from;     // the columns between which the coloured track must show (the handle, 12 across, aside)
    int to;
    int outside; // a column beyond the coloured part and the handle
};

class SliderSubTrackTest : public SliderTest, public ::testing::WithParamInterface<SliderSubTrackCase>
{
};

// The coloured part runs from its start point to the handle, also back when the handle lies before the start, and
// stays on the track's axis.
TEST_P(SliderSubTrackTest, ColouredPartCoversStartToHandle)
{
    SliderSubTrackCase const c = GetParam();
    Slider slider;
    slider.setRange(0, 100);
    slider.setStartSubTrackPoint(c.start);
    slider.setValue(c.value);
    slider.resize(200, 12);
    QImage const image = test_support::paintedAlone(slider);
    for (int x = c.from; x <= c.to; ++x)
        ASSERT_EQ(sliderRowsOf(image, x, accent()), std::make_pair(5, 6)) << "column " << x;
    EXPECT_EQ(sliderRowsOf(image, c.outside, accent()).first, -1) << "column " << c.outside;
}

INSTANTIATE_TEST_SUITE_P(Parts, SliderSubTrackTest,
                         ::testing::Values(SliderSubTrackCase{0.0, 80, 1, 149, 170},
                                           SliderSubTrackCase{0.5, 80, 101, 149, 95},
                                           SliderSubTrackCase{0.5, 20, 51, 98, 105}));

// An empty range has no place for the handle: it stays at the start, and a click changes nothing.
TEST_F(SliderTest, EmptyRangeKeepsTheHandleAtTheStart)
{
    Slider slider;
    slider.setRange(5, 5);
    slider.setColorizeSubTrack(false);
    slider.resize(200, 12);
    EXPECT_DOUBLE_EQ(slider.valueF(), 0.0);
    auto const [first, last] = sliderColumnsOf(test_support::paintedAlone(slider), 6, accent());
    EXPECT_NEAR((first + last + 1) / 2.0, 6, 1.0);
    showTopLevel(&slider);
    test_support::pointerClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(150, 6));
    EXPECT_EQ(slider.value(), 5);
}

// The value as a fraction maps onto the range and back, truncated toward zero.
TEST_F(SliderTest, FractionMapsOntoTheRange)
{
    Slider slider;
    slider.setRange(-100, 100);
    slider.setValueF(0.25);
    EXPECT_EQ(slider.value(), -50);
    EXPECT_DOUBLE_EQ(slider.valueF(), 0.25);
    slider.setValueF(0.9999);
    EXPECT_EQ(slider.value(), 99);
    slider.setValueF(2.0);
    EXPECT_EQ(slider.value(), 100);
}

// The whole range of int is a range like any other: its span does not fit an int, and a fraction past its end
// still lands on the end instead of wrapping to the other one.
TEST_F(SliderTest, FractionOverTheWholeIntRange)
{
    Slider slider;
    slider.setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    slider.setColorizeSubTrack(false);
    slider.setValue(0);
    EXPECT_NEAR(slider.valueF(), 0.5, 1e-6);
    slider.resize(200, 12);
    auto const [first, last] = sliderColumnsOf(test_support::paintedAlone(slider), 6, accent());
    EXPECT_NEAR((first + last + 1) / 2.0, 100, 1.0) << "the handle in the middle";
    slider.setValueF(1.0);
    EXPECT_EQ(slider.value(), std::numeric_limits<int>::max());
    slider.setValueF(0.0);
    EXPECT_EQ(slider.value(), std::numeric_limits<int>::min());

    slider.setRange(0, std::numeric_limits<int>::max());
    slider.setValueF(2.0);
    EXPECT_EQ(slider.value(), std::numeric_limits<int>::max());
    slider.setValueF(-3.0);
    EXPECT_EQ(slider.value(), 0);
    slider.setValue(7);
    slider.setValueF(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(slider.value(), 7) << "not a number changes nothing";
}

// With labels, four ticks hang under the track: the first and last 2 pixels inside its ends, the middle ones at a
// third and two thirds; "Off" starts at the first tick, "High" ends at the last, "Low" is centred on its own.
TEST_F(SliderTest, TicksAndLabelsUnderTheTrack)
{
    Slider slider(false, true);
    slider.setRange(0, 100);
    slider.setValue(0);
    slider.resize(300, slider.sizeHint().height());
    EXPECT_GT(slider.sizeHint().height(), 12 + 9) << "room for the marks";
    Slider vertical(Qt::Vertical, false, true);
    EXPECT_EQ(vertical.sizeHint(), QSize(12, 12)) << "a vertical slider has no marks";

    QImage const image = test_support::paintedAlone(slider);
    int const tickRow = 12; // the track's axis at 6, moved down 4, ticks 5 long
    for (int const x : {2, 100, 200, 297})
        EXPECT_TRUE(sliderPainted(image, x, tickRow)) << "tick at " << x;
    for (int const x : {50, 150, 250})
        EXPECT_FALSE(sliderPainted(image, x, tickRow)) << "no tick at " << x;

    // The labels' ink, below the ticks.
    auto inkColumns = [&](int from, int to) {
        int first = -1, last = -1;
        for (int x = from; x < to; ++x)
            for (int y = 18; y < image.height(); ++y)
                if (sliderPainted(image, x, y)) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return std::make_pair(first, last);
    };
    auto const off = inkColumns(0, 50);
    ASSERT_GE(off.first, 0) << "a label is drawn";
    EXPECT_NEAR(off.first, 2, 2);
    auto const high = inkColumns(250, 300);
    EXPECT_NEAR(high.second, 297, 2);
    auto const low = inkColumns(51, 149);
    EXPECT_NEAR((low.first + low.second) / 2.0, 100, 3);
    stepAt(m_now + 1000); // the state fades end before the picture
    test_support::keepWidgetPicture(slider, QStringLiteral("slider_with_labels"));
}

// A disabled slider's scale fades with its track: its ticks and labels are drawn at a fraction of their strength,
// so that they no longer read as a live scale.
TEST_F(SliderTest, DisabledTicksAndLabelsFade)
{
    Slider slider(false, true);
    slider.setRange(0, 100);
    slider.setValue(0);
    slider.resize(300, slider.sizeHint().height());
    // Right of the handle and below the track: nothing but the ticks and the labels.
    auto strongestMark = [](QImage const& image) {
        int strongest = 0;
        for (int y = 10; y < image.height(); ++y)
            for (int x = 20; x < image.width(); ++x)
                strongest = std::max(strongest, image.pixelColor(x, y).alpha());
        return strongest;
    };
    int const enabled = strongestMark(test_support::paintedAlone(slider));
    slider.setEnabled(false);
    stepAt(m_now + 1000);
    int const disabled = strongestMark(test_support::paintedAlone(slider));
    EXPECT_GT(enabled, 200);
    EXPECT_GT(disabled, 0) << "the marks are still there";
    EXPECT_LT(disabled, enabled / 2);
    test_support::keepWidgetPicture(slider, QStringLiteral("slider_with_labels_disabled"));
}

// A slider built with a tooltip routes its tool tip to its balloon and never shows the standard one; the balloon
// shows while the pointer is over the slider.
TEST_F(SliderTest, TooltipGoesToTheBalloon)
{
    Slider slider(true, false);
    EXPECT_TRUE(slider.hasTooltip());
    EXPECT_FALSE(Slider().hasTooltip());
    slider.setRange(0, 100);
    slider.resize(200, 12);
    slider.setToolTip(QStringLiteral("Volume 40%"));
    showTopLevel(&slider);

    QHelpEvent help(QEvent::ToolTip, QPoint(100, 6), slider.mapToGlobal(QPoint(100, 6)));
    EXPECT_TRUE(QApplication::sendEvent(&slider, &help));
    EXPECT_FALSE(QToolTip::isVisible());

    auto balloonShown = [&] {
        for (QWidget* const window : QApplication::topLevelWidgets())
            if (window != &slider && window->isVisible())
                return true;
        return false;
    };
    EXPECT_FALSE(balloonShown());
    slider.setValue(25);
    test_support::moveCursorTo(&slider, QPoint(100, 6));
    EXPECT_TRUE(balloonShown());

    // The balloon points at the handle and follows it: from 25 to 75 the handle moves half its 188-pixel line.
    auto balloonCentre = [&] {
        for (QWidget* const window : QApplication::topLevelWidgets())
            if (window != &slider && window->isVisible())
                return window->geometry().center().x();
        return -1;
    };
    int const atQuarter = balloonCentre();
    slider.setValue(75);
    EXPECT_NEAR(balloonCentre() - atQuarter, 94, 1);
    test_support::moveCursorAway();
    EXPECT_FALSE(balloonShown());
}

// A theme switch recolours the track and the dot; a slider given its own theme keeps it.
TEST_F(SliderTest, FollowsTheThemeUnlessGivenOne)
{
    auto const first = ui::common::currentTheme();
    Slider own(first);
    Slider themed;
    for (Slider* const slider : {&own, &themed}) {
        slider->setRange(0, 100);
        slider->setValue(100);
        slider->setColorizeSubTrack(false);
        slider->resize(200, 12);
    }
    QColor const before = test_support::paintedAlone(themed).pixelColor(50, 6);

    using ui::common::theme::StandardTheme;
    bool const wasDay = first->name() == ui::common::theme::standardThemeName(StandardTheme::day);
    application->themeManager()->load(
        ui::common::theme::standardThemePath(wasDay ? StandardTheme::night : StandardTheme::day));
    auto const second = ui::common::currentTheme();
    ASSERT_NE(second->icon().hover(0), first->icon().hover(0)) << "the two themes differ in the track";
    QColor const after = test_support::paintedAlone(themed).pixelColor(50, 6);
    EXPECT_NE(after, before);
    EXPECT_EQ(test_support::paintedAlone(own).pixelColor(50, 6), before);
}

} // namespace
