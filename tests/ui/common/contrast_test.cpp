#include "tests/support/test_main.h"
#include "ui/common/contrast.h"

#include <QColor>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using ui::common::contrastRatio;
using ui::common::firstReadableOn;
using ui::common::over;

// Pairs whose ratios are known from the contrast formula's own reference values.
TEST(Contrast, KnownPairsGiveTheirRatiosEitherWayRound)
{
    struct Case
    {
        char const* name;
        QColor first;
        QColor second;
        double ratio;
    } const cases[] = {
        {"black on white", Qt::black, Qt::white, 21.0},
        {"a colour on itself", QColor("#4094F7"), QColor("#4094F7"), 1.0},
        {"the lightest grey to pass 4.5 on white", QColor("#767676"), Qt::white, 4.54},
        {"white on the accent's normal step", Qt::white, QColor("#4094F7"), 3.09},
        {"white on the accent's pressed step", Qt::white, QColor("#0452C8"), 6.90},
    };
    for (Case const& c : cases) {
        EXPECT_NEAR(contrastRatio(c.first, c.second), c.ratio, 0.01) << c.name;
        EXPECT_DOUBLE_EQ(contrastRatio(c.first, c.second), contrastRatio(c.second, c.first)) << c.name;
    }
}

// A control keeps its own colour where it reads, takes the first fallback that reads on every ground, and the last
// one offered when none does.
TEST(Contrast, FirstReadableOnKeepsTheFirstColourThatReadsOnEveryGround)
{
    QColor const night("#181A1B");
    QColor const day("#FFFFFF");
    QColor const light("#D5D5D6");
    QColor const mid("#767676");
    QColor const dark("#1F2425");
    EXPECT_EQ(firstReadableOn({night}, {light, dark}), light);
    EXPECT_EQ(firstReadableOn({day}, {light, dark}), dark) << "light text vanishes on white";
    EXPECT_EQ(firstReadableOn({day, QColor("#D0DFE7")}, {mid, dark}), dark) << "every ground counts";
    EXPECT_EQ(firstReadableOn({night, day}, {light, mid}), mid) << "none reads on both: the last";
    EXPECT_EQ(firstReadableOn({day}, {mid}, ui::common::iconContrast), mid);
}

// A colour at an opacity over a ground is what the screen shows, to whole channel values.
TEST(Contrast, OverMixesToTheEightBitsTheScreenShows)
{
    QColor const colour(200, 100, 0);
    QColor const ground(0, 50, 255);
    EXPECT_EQ(over(colour, 1.0, ground), colour);
    EXPECT_EQ(over(colour, 0.0, ground), ground);
    EXPECT_EQ(over(colour, 0.5, ground), QColor(100, 75, 128)) << "halves round to the nearest whole value";
}

} // namespace
