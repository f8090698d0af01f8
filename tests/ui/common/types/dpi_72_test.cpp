/*
 * Checks the length units on a 72 DPI screen, first with the shared table, then by sweeping whole
 * lengths.
 */
#include "tests/support/test_main.h"
#include "tests/ui/common/types/dpi_cases.h"

VZ_USE_TEST_MAIN(gui_application);

using namespace dpi_cases;

TEST(DpiUnitsAt72, EveryOperatorIsTheIdentity)
{
    expectScreenDpi(72);
    checkCases(72);
}

TEST(DpiUnitsAt72, WholeLengthsConvertUnchangedThroughBothPaths)
{
    expectScreenDpi(72);
    for (int n = -300; n <= 300; ++n) {
        DPIX const x(n);
        DPIY const y(n);
        ASSERT_EQ(int(x), n);
        ASSERT_EQ(int(y), n);
        ASSERT_EQ(double(x), double(n));
        ASSERT_EQ(double(y), double(n));
        // An int minus a length takes the integer path, an int plus one the floating path.
        ASSERT_EQ(0 - x, -n);
        ASSERT_EQ(0 + y, n);
    }
}
