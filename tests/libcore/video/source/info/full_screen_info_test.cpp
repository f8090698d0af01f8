#include "libcore/video/source/info/full_screen_info.h"

#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

namespace {

using core::video::source::info::FullScreenInfo;

// The name tells one display from several as they were when the descriptor was made.
TEST(FullScreenInfoTest, NameIsChosenOnceFromTheDisplaysAttached)
{
    test_x11::Display x;
    ASSERT_TRUE(x.ok()) << "no X server at DISPLAY";

    FullScreenInfo const single;
    EXPECT_EQ(single.name(), "Fullscreen");

    ASSERT_TRUE(x.replaceAutomaticMonitor("VZ-LEFT", 0, 0, 600, 500, true));
    ASSERT_TRUE(x.setMonitor("VZ-RIGHT", 640, 0, 600, 500));
    FullScreenInfo const several;
    EXPECT_EQ(several.name(), "All displays");
    EXPECT_EQ(single.name(), "Fullscreen");
}

} // namespace
