/*
 * Expects an empty window list, not an exception, without a display server.
 */
#include "platform/screen/window_list.h"

#include <gtest/gtest.h>

TEST(WindowListNoDisplayTest, NoServerGivesAnEmptyList)
{
    EXPECT_TRUE(platform::screen::onScreenWindows().empty());
}
