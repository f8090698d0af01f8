#include "libcore/media/desktop/x11/display_helpers.h"

#include "tests/libcore/media/desktop/x11/desktop_x11_fixture.h"

namespace {

using namespace core::media::desktop::x11;

class DesktopDisplaysTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(x.ok()); }

    test_x11::Display x;
};

// The output's screen reports "Monitor A" in its EDID; a second monitor goes by the same name.
TEST_F(DesktopDisplaysTest, RepeatedNamesGetACounterAndAreFoundAgain)
{
    ASSERT_TRUE(x.setOutputEdid(test_x11::Display::edidWithName("Monitor A")));
    ASSERT_TRUE(x.replaceAutomaticMonitor("VZ-LEFT", 0, 0, 640, 1024, false));
    ASSERT_TRUE(x.setMonitor("Monitor A", 640, 0, 640, 1024));

    QVector<unsigned int> const ids = enumerateDisplays();
    ASSERT_EQ(ids.size(), 2);
    unsigned int const left = getDisplayGeometry(ids[0]).x() == 0 ? ids[0] : ids[1];
    unsigned int const right = left == ids[0] ? ids[1] : ids[0];
    EXPECT_EQ(getDisplayGeometry(left), QRect(0, 0, 640, 1024));
    EXPECT_EQ(getDisplayGeometry(right), QRect(640, 0, 640, 1024));
    EXPECT_EQ(getDisplayNameFromEdid(left), "Monitor A");
    EXPECT_EQ(getDisplayNameFromOutput(left), "VZ-LEFT");
    EXPECT_EQ(getDisplayNameFromEdid(right), "");
    EXPECT_EQ(getDisplayName(left), "Monitor A");
    EXPECT_EQ(getDisplayName(right), "Monitor A");

    // The first in the server's order keeps the plain name.
    EXPECT_EQ(getUniqueDisplayName(ids[0]), "Monitor A");
    EXPECT_EQ(getUniqueDisplayName(ids[1]), "Monitor A (2)");
    EXPECT_EQ(findDisplayByName("monitor a (2)"), ids[1]);
    EXPECT_EQ(findDisplayByName("MONITOR A"), ids[0]);
    EXPECT_EQ(findDisplayByName("Monitor B"), 0u);

    // The first one goes away (or stops being a "Monitor A"): the other is the plain name now, and the stored
    // "(2)" finds nothing.
    if (ids[0] == left)
        ASSERT_TRUE(x.setOutputEdid({}));
    else
        ASSERT_TRUE(x.removeMonitor("Monitor A"));
    unsigned int const remaining = ids[1];
    EXPECT_EQ(getUniqueDisplayName(remaining), "Monitor A");
    EXPECT_EQ(findDisplayByName("Monitor A"), remaining);
    EXPECT_EQ(findDisplayByName("Monitor A (2)"), 0u);
}

TEST_F(DesktopDisplaysTest, MirrorsAreLeftOutAndTheMainDisplayIsThePrimary)
{
    ASSERT_TRUE(x.replaceAutomaticMonitor("VZ-LEFT", 0, 0, 640, 1024, false));
    ASSERT_TRUE(x.setMonitor("VZ-RIGHT", 640, 0, 640, 1024, true));
    ASSERT_TRUE(x.setMonitor("VZ-CLONE", 0, 0, 640, 1024));
    QVector<unsigned int> const ids = enumerateDisplays();
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(findDisplayByName("VZ-CLONE"), 0u);
    unsigned int const right = findDisplayByName("vz-right");
    ASSERT_NE(right, 0u);
    EXPECT_EQ(mainDisplay(), right);
    EXPECT_TRUE(ids.contains(findDisplayByName("VZ-LEFT")));
}

TEST_F(DesktopDisplaysTest, AnUnknownDisplayIsNamedByPosition)
{
    ASSERT_TRUE(x.replaceAutomaticMonitor("VZ-LEFT", 0, 0, 640, 1024, false));
    ASSERT_TRUE(x.setMonitor("VZ-RIGHT", 640, 0, 640, 1024));
    unsigned int const unknown = 0x7ffffff0u;
    EXPECT_TRUE(getDisplayGeometry(unknown).isNull());
    // Not in a list of two: the position after its end.
    EXPECT_EQ(getDisplayName(unknown), "Display #3");
    EXPECT_EQ(getUniqueDisplayName(unknown), "Display #3");
    EXPECT_EQ(getDisplayNameFromOutput(unknown), "");
    EXPECT_EQ(findDisplayByName("Display #3"), 0u);
}

} // namespace
