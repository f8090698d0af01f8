/*
 * Runs B's answered call inside a private network; where runInPrivateNetwork returns true, the
 * test ends there without placing a call itself.
 */
#include "tests/support/netns.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/video_preview/call_connected.h"

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

class CallConnected100 : public CallConnected
{
};

TEST_F(CallConnected100, BsPictureFillsThePreviewAndTheFullScreenBarHides)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    runBsAnsweredCall();
}

} // namespace
} // namespace im_test
