#include "tests/support/test_main.h"
#include "tests/ui/common/types/dpi_cases.h"

VZ_USE_TEST_MAIN(gui_application);

using namespace dpi_cases;

TEST(DpiUnitsAt96, IntegerAndFloatingPathsRoundApart)
{
    expectScreenDpi(96);
    checkCases(96);
}

TEST(DpiUnitsAt96, IntegerPathTruncatesThePointsBeforeScaling)
{
    expectScreenDpi(96);
    // Every point value in [n, n + 1) gives the integer conversion of n; the floating one grows with the fraction.
    for (int n = -20; n <= 20; ++n) {
        int const whole = int(DPIX(n));
        EXPECT_EQ(whole, n * 96 / 72) << n;
        for (double fraction : {0.25, 0.5, 0.99}) {
            double const points = n >= 0 ? n + fraction : n - fraction;
            EXPECT_EQ(int(DPIX(points)), whole) << points;
            EXPECT_EQ(int(DPIY(points)), whole) << points;
            EXPECT_DOUBLE_EQ(double(DPIX(points)), points * 96 / 72.0) << points;
        }
    }
}
