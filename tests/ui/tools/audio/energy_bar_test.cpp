// The level meter's steps as it paints them: how many fit, which the value lights, the colour zones, the dimmed
// rest, the muted look, values outside the range, a range with nothing in it, and repaints only when the steps lit
// change. At 72 DPI a design point is a pixel.

#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "tests/ui/tools/audio/meter_reading.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/tools/audio/energy_bar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

VZ_USE_TEST_MAIN(interface_application);

namespace audio_sources_test {

namespace {

using ui::tools::audio::EnergyBar;

bool near(QColor const& a, QColor const& b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

class EnergyBarTest : public test_support::ThemedWidgets
{
protected:
    // The row's meter: 100 pixels wide, steps of 4 by 8 with 2 between them.
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        bar = std::make_unique<EnergyBar>();
        bar->setStepSize(QSize(4, 8));
        bar->setStepSpacing(2);
        bar->resize(100, bar->height());
    }

    void TearDown() override
    {
        bar.reset();
        ThemedWidgets::TearDown();
    }

    std::shared_ptr<ui::common::theme::Theme> theme() const { return application->themeManager()->currentTheme(); }

    std::unique_ptr<EnergyBar> bar;
};

TEST_F(EnergyBarTest, TheValueLightsItsShareOfTheStepsInThreeZones)
{
    EXPECT_EQ(bar->height(), 8);
    bar->setRange(0, 100);
    bar->setValue(50);
    ASSERT_EQ(bar->stepCount(), 17) << "(100 + 2) / 6 steps";
    EXPECT_EQ(bar->litSteps(), 9) << "8.5 rounds up";
    std::vector<StepReading> const steps = readSteps(*bar);
    ASSERT_EQ(steps.size(), 17u);
    for (int i = 1; i <= 17; ++i) {
        SCOPED_TRACE(i);
        StepReading const& step = steps[std::size_t(i - 1)];
        QColor const zone = i >= 16   ? theme()->errorColor()
                            : i >= 12 ? theme()->warningColor()
                                      : theme()->successColor();
        EXPECT_TRUE(near(step.colour, zone)) << step.colour.name().toStdString();
        if (i <= 9)
            EXPECT_EQ(step.alpha, 255);
        else
            EXPECT_NEAR(step.alpha, 102, 2) << "dimmed to 40 %";
    }
}

TEST_F(EnergyBarTest, ValuesAndRangesAtTheEdges)
{
    struct Case
    {
        char const* name;
        int minimum;
        int maximum;
        int value;
        int stored;
        int lit;
    };
    Case const cases[] = {
        {"below the minimum", 10, 100, -5, 10, 0},
        {"above the maximum", 0, 100, 250, 100, 17},
        {"at the minimum", 0, 100, 0, 0, 0},
        {"one step's worth", 0, 17, 1, 1, 1},
        {"a level in ten-thousandths", 0, 10000, 2942, 2942, 5},
        // Nothing lies between the ends: nothing is lit, rather than a division by zero.
        {"maximum equal to the minimum", 40, 40, 40, 40, 0},
        {"maximum below the minimum", 40, 10, 70, 40, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        bar->setValue(c.minimum);
        bar->setRange(c.minimum, c.maximum);
        bar->setValue(c.value);
        EXPECT_EQ(bar->value(), c.stored);
        EXPECT_EQ(bar->litSteps(), c.lit);
        EXPECT_EQ(litInPicture(*bar), c.lit);
        EXPECT_EQ(litByTable(bar->value(), c.minimum, c.maximum, bar->stepCount()), c.lit);
    }
}

TEST_F(EnergyBarTest, AMutedMeterDrawsLitStepsInTheIconColourAndTheRestInTheSecond)
{
    bar->setRange(0, 100);
    bar->setValue(50);
    bar->setMuted(true);
    ui::common::State const disabled(0, ui::common::VisualState::disabled);
    QColor const lit = theme()->icon().color(disabled);
    QColor const rest = theme()->second().color(disabled);
    std::vector<StepReading> const steps = readSteps(*bar);
    ASSERT_EQ(steps.size(), 17u);
    for (int i = 1; i <= 17; ++i) {
        SCOPED_TRACE(i);
        StepReading const& step = steps[std::size_t(i - 1)];
        EXPECT_TRUE(near(step.colour, i <= 9 ? lit : rest)) << step.colour.name().toStdString();
        EXPECT_EQ(step.alpha, i <= 9 ? lit.alpha() : rest.alpha()) << "nothing dimmed";
    }
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int paints = 0;
};

// The meter is set every 50 ms: a value that lights the same steps costs no repaint, one that lights others (also
// after the range changed under the steps shown) repaints, and the steps painted then are the new ones, muted or
// not.
TEST_F(EnergyBarTest, OnlyAChangeOfTheStepsLitRepaints)
{
    bar->setRange(0, 100);
    bar->setValue(50);
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    PaintCounter counter;
    bar->installEventFilter(&counter);
    struct Case
    {
        char const* name;
        int maximum;
        int value;
        bool muted;
        bool repaints;
        int lit;
    };
    Case const cases[] = {
        {"the same steps", 100, 52, false, false, 9},
        {"one step more", 100, 56, false, true, 10},
        {"further within that step", 100, 58, false, false, 10},
        {"the range doubled, the steps shown stale", 200, 57, false, true, 5},
        {"muted", 200, 100, true, true, 9},
        {"muted, the same steps", 200, 101, true, false, 9},
        {"sounding again", 200, 200, false, true, 17},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        bar->setRange(0, c.maximum);
        if (bar->isMuted() != c.muted)
            bar->setMuted(c.muted);
        QCoreApplication::processEvents();
        counter.paints = 0;
        bar->setValue(c.value);
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.paints > 0, c.repaints);
        EXPECT_EQ(bar->litSteps(), c.lit);
        if (!c.muted) {
            EXPECT_EQ(litInPicture(*bar), c.lit);
        } else {
            // Muted, the lit steps take the icon colour and the rest the second colour, undimmed.
            ui::common::State const disabled(0, ui::common::VisualState::disabled);
            std::vector<StepReading> const steps = readSteps(*bar);
            ASSERT_EQ(steps.size(), 17u);
            EXPECT_TRUE(near(steps[std::size_t(c.lit - 1)].colour, theme()->icon().color(disabled)));
            EXPECT_TRUE(near(steps[std::size_t(c.lit)].colour, theme()->second().color(disabled)));
        }
    }
}

TEST_F(EnergyBarTest, StepsThatCannotBeDrawnDrawNothing)
{
    struct Case
    {
        char const* name;
        QSize step;
        int width;
    };
    Case const cases[] = {
        {"no step width", QSize(0, 8), 100},
        {"no step height", QSize(4, 0), 100},
        {"narrower than a step", QSize(4, 8), 3},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        bar->setStepSize(c.step);
        bar->resize(c.width, 8);
        bar->setRange(0, 100);
        bar->setValue(100);
        QImage const picture = test_support::paintedAlone(*bar);
        bool blank = true;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                blank = blank && qAlpha(picture.pixel(x, y)) == 0;
        EXPECT_TRUE(blank);
    }
}

} // namespace

} // namespace audio_sources_test
