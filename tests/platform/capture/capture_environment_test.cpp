// The synthetic cameras switched on from outside, as a developer does on a machine without a camera.

#include "capture_test_helpers.h"

using namespace capture_test;

TEST(SyntheticCameraEnvironment, VariableSwitchesTheTestCameraOn)
{
    ASSERT_STREQ(std::getenv("VZ_SYNTHETIC_CAMERA"), "1");
    EXPECT_TRUE(synthetic::isEnabled());
    auto const devices = capture::videoDevices();
    ASSERT_FALSE(devices.empty());
    // Synthetic devices come after every V4L2 node.
    EXPECT_EQ(devices.back()->localizedName(), synthetic::defaultDeviceName);
    EXPECT_EQ(devices.back()->uniqueID(), synthetic::defaultDeviceUniqueID);
}
