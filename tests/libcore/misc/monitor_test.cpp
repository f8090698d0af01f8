#include "libcore/misc/machine_info.h"

#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using core::misc::monitor::MonitorInfo;
using core::misc::monitor::uniqueName;

TEST(UniqueDisplayNameTest, LaterDisplaysOfTheSameNameGetTheirOrdinal)
{
    QStringList const names = {"DELL U2720Q", "Built-in", "DELL U2720Q", "DELL U2720Q", "Built-in (2)"};
    char const* const expected[] = {"DELL U2720Q", "Built-in", "DELL U2720Q (2)", "DELL U2720Q (3)", "Built-in (2)"};
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(uniqueName(names, i), expected[i]) << i;
    EXPECT_TRUE(uniqueName(names, -1).isNull());
    EXPECT_TRUE(uniqueName(names, 5).isNull());
}

class MonitorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!x.ok())
            GTEST_FAIL() << "no X server at DISPLAY";
    }
    test_x11::Display x;
};

TEST_F(MonitorTest, OneEntryPerDisplayThatMirrorsNoOtherWithOnePrimary)
{
    std::vector<MonitorInfo> const single = core::misc::monitor::enumerate();
    ASSERT_EQ(single.size(), 1u);
    EXPECT_TRUE(single[0].primary);
    EXPECT_EQ(single[0].geometry, QRect(0, 0, x.screen()->width_in_pixels, x.screen()->height_in_pixels));

    ASSERT_TRUE(x.replaceAutomaticMonitor("VZ-LEFT", 0, 0, 600, 500, false));
    ASSERT_TRUE(x.setMonitor("VZ-RIGHT", 640, 20, 620, 480, true));
    ASSERT_TRUE(x.setMonitor("VZ-CLONE", 0, 0, 600, 500));
    std::vector<MonitorInfo> const monitors = core::misc::monitor::enumerate();
    ASSERT_EQ(monitors.size(), 2u);
    auto const right =
        std::find_if(monitors.begin(), monitors.end(), [](MonitorInfo const& m) { return m.geometry.left() == 640; });
    auto const left =
        std::find_if(monitors.begin(), monitors.end(), [](MonitorInfo const& m) { return m.geometry.left() == 0; });
    ASSERT_NE(right, monitors.end());
    ASSERT_NE(left, monitors.end());
    EXPECT_EQ(right->name, "VZ-RIGHT");
    EXPECT_TRUE(right->primary);
    EXPECT_EQ(right->geometry, QRect(640, 20, 620, 480));
    EXPECT_FALSE(left->primary);
    EXPECT_EQ(left->geometry, QRect(0, 0, 600, 500));
    EXPECT_NE(left->name, right->name);
}

} // namespace
