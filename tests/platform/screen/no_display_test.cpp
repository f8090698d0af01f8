/*
 * Calls the screen queries with DISPLAY unset or empty and expects zero, null or empty results.
 */
#include "platform/screen/capture.h"
#include "platform/screen/display.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Without a display server every question has its empty answer.
TEST(NoDisplayTest, EverythingIsEmpty)
{
    // Stops the test when DISPLAY names a server, as the checks below could then reach it.
    ASSERT_EQ(std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0', true);
    EXPECT_TRUE(platform::screen::activeDisplays().empty());
    EXPECT_EQ(platform::screen::mainDisplay(), 0u);
    EXPECT_TRUE(platform::screen::captureArea(0, 0, 10, 10).isNull());
    EXPECT_TRUE(platform::screen::captureWindow(1234).isNull());
    EXPECT_FALSE(platform::screen::currentCursor().has_value());
}
