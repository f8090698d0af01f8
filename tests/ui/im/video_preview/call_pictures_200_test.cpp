/*
 * Registers the shared preview and control bar pictures under a second fixture name; the class
 * adds no scale setting of its own.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/video_preview/call_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

class CallPictures200 : public CallPictures
{
};

TEST_F(CallPictures200, ThePreviewConnectingAndFailed)
{
    previewConnectingAndFailed();
}

TEST_F(CallPictures200, TheControlBarInEachState)
{
    barInEachState();
}

} // namespace
} // namespace im_test
