/*
 * Runs the shared answered-call scenario inside a private network.
 */
#include "tests/support/netns.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/top_panel/top_panel_call.h"

VZ_USE_TEST_MAIN(interface_application);

namespace im_top_panel_test {

class TopPanelCall100 : public TopPanelCall
{
};

TEST_F(TopPanelCall100, BsAnsweredCallCountsSecondsThenShowsItsEnd)
{
    // When this returns true, the test ends without running the scenario here.
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    runBsAnsweredCall();
}

} // namespace im_top_panel_test
