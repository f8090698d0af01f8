#include "platform/screen/display.h"

#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

namespace {

using platform::screen::activeDisplays;
using platform::screen::Display;
using platform::screen::mainDisplay;

class DisplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!x.ok())
            GTEST_FAIL() << "no X server at DISPLAY";
    }

    static int indexOf(std::vector<Display> const& displays, std::string const& name)
    {
        for (std::size_t i = 0; i < displays.size(); ++i) {
            if (displays[i].name == name)
                return int(i);
        }
        return -1;
    }

    test_x11::Display x;
};

TEST_F(DisplayTest, TheServersScreenIsOneDisplay)
{
    std::vector<Display> const displays = activeDisplays();
    ASSERT_EQ(displays.size(), 1u);
    Display const& display = displays.front();
    EXPECT_NE(display.id, 0u);
    EXPECT_EQ(display.x, 0);
    EXPECT_EQ(display.y, 0);
    EXPECT_EQ(display.width, x.screen()->width_in_pixels);
    EXPECT_EQ(display.height, x.screen()->height_in_pixels);
    EXPECT_EQ(display.mirrorOf, 0u);
    EXPECT_FALSE(display.name.empty());
    EXPECT_EQ(mainDisplay(), display.id);
}

// Two monitors side by side with a gap between them, a clone of the left one, and the right one primary.
TEST_F(DisplayTest, MonitorsAreListedInOrderWithPrimaryAndMirrors)
{
    ASSERT_TRUE(x.replaceAutomaticMonitor("VZ-LEFT", 0, 0, 600, 500, false));
    ASSERT_TRUE(x.setMonitor("VZ-RIGHT", 640, 0, 600, 500, true));
    ASSERT_TRUE(x.setMonitor("VZ-CLONE", 0, 0, 600, 500));

    std::vector<Display> const displays = activeDisplays();
    ASSERT_EQ(displays.size(), 3u);
    int const leftIndex = indexOf(displays, "VZ-LEFT");
    int const cloneIndex = indexOf(displays, "VZ-CLONE");
    int const rightIndex = indexOf(displays, "VZ-RIGHT");
    ASSERT_TRUE(leftIndex >= 0 && rightIndex >= 0 && cloneIndex >= 0);
    Display const* left = &displays[std::size_t(leftIndex)];
    Display const* right = &displays[std::size_t(rightIndex)];
    Display const* clone = &displays[std::size_t(cloneIndex)];

    EXPECT_EQ(right->x, 640);
    EXPECT_EQ(right->width, 600);
    EXPECT_EQ(right->height, 500);
    EXPECT_TRUE(right->primary);
    EXPECT_FALSE(left->primary);
    EXPECT_EQ(left->mirrorOf, 0u);
    EXPECT_EQ(right->mirrorOf, 0u);
    // Of two displays with the same bounds, the later one in the list is the mirror.
    bool const leftFirst = leftIndex < cloneIndex;
    EXPECT_EQ(leftFirst ? clone->mirrorOf : left->mirrorOf, leftFirst ? left->id : clone->id);
    EXPECT_NE(left->id, right->id);
    EXPECT_NE(left->id, clone->id);
    EXPECT_EQ(mainDisplay(), right->id);

    // The count limit keeps the first displays of the server's order.
    std::vector<Display> const firstTwo = activeDisplays(2);
    ASSERT_EQ(firstTwo.size(), 2u);
    EXPECT_EQ(firstTwo[0].id, displays[0].id);
    EXPECT_EQ(firstTwo[1].id, displays[1].id);
    EXPECT_TRUE(activeDisplays(0).empty());
}

TEST_F(DisplayTest, WithoutPrimaryTheFirstDisplayIsMain)
{
    ASSERT_TRUE(x.replaceAutomaticMonitor("VZ-A", 0, 0, 640, 1024, false));
    ASSERT_TRUE(x.setMonitor("VZ-B", 640, 0, 640, 1024, false));
    std::vector<Display> const displays = activeDisplays();
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(mainDisplay(), displays.front().id);
}

} // namespace

namespace {

using platform::screen::edidProductName;

struct EdidCase
{
    char const* what;
    std::vector<std::uint8_t> edid;
    std::string expected;
};

std::vector<std::uint8_t> damaged(std::vector<std::uint8_t> edid, std::size_t at, std::uint8_t value)
{
    edid[at] = value;
    return edid;
}

TEST(DisplayEdidTest, ProductNameComesFromTheMonitorNameDescriptor)
{
    std::vector<std::uint8_t> const good = test_x11::Display::edidWithName("Monitor A");
    std::vector<std::uint8_t> full = test_x11::Display::edidWithName("ABCDEFGHIJKLM");
    std::vector<std::uint8_t> noName = damaged(good, 72 + 3, 0xff);
    std::vector<std::uint8_t> shortBlock(good.begin(), good.begin() + 100);
    std::vector<EdidCase> const cases = {
        {"plain name", good, "Monitor A"},
        {"thirteen characters, no line feed", full, "ABCDEFGHIJKLM"},
        {"no monitor-name descriptor", noName, ""},
        {"wrong header", damaged(good, 0, 0x01), ""},
        {"shorter than a base block", shortBlock, ""},
        {"control character in the text", damaged(good, 72 + 6, 0x07), ""},
        {"trailing blanks dropped", test_x11::Display::edidWithName("Cam  "), "Cam"},
    };
    for (EdidCase const& c : cases)
        EXPECT_EQ(edidProductName(c.edid.data(), c.edid.size()), c.expected) << c.what;
    EXPECT_EQ(edidProductName(nullptr, 128), "");
}

TEST_F(DisplayTest, TheOutputsEdidNamesItsDisplay)
{
    ASSERT_TRUE(x.setOutputEdid(test_x11::Display::edidWithName("VZ Panel 27")));
    ASSERT_TRUE(x.setMonitor("VZ-SIDE", 1280 - 200, 0, 200, 200));
    std::vector<Display> const displays = activeDisplays();
    ASSERT_EQ(displays.size(), 2u);
    int const side = indexOf(displays, "VZ-SIDE");
    ASSERT_GE(side, 0);
    Display const& withOutput = displays[side == 0 ? 1 : 0];
    EXPECT_EQ(withOutput.productName, "VZ Panel 27");
    // A monitor that a client made without an output has no screen to ask.
    EXPECT_EQ(displays[std::size_t(side)].productName, "");
}

} // namespace
