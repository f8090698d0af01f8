/*
 * Runs the call pictures inherited from the shared fixture as two separate tests; nothing in this
 * program sets a scale itself.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/video_preview/call_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

class CallPictures100 : public CallPictures
{
};

TEST_F(CallPictures100, ThePreviewConnectingAndFailed)
{
    previewConnectingAndFailed();
}

TEST_F(CallPictures100, TheControlBarInEachState)
{
    barInEachState();
}

} // namespace
} // namespace im_test
