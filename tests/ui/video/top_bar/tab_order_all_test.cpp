/*
 * Checks the bar's tabs against the table row that matches this run's VZ_TEST_HIDDEN_FEATURES
 * value.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/top_bar/tab_order.h"

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

class TopBarTabsAllTabs : public top_bar_fixture::TabOrderTest
{
};

TEST_F(TopBarTabsAllTabs, ShowsTheToolsInOrderAndSelectsEach)
{
    expectTheEntrysOrder();
}

} // namespace
