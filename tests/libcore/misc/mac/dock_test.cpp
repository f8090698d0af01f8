#include "libcore/misc/mac/dock.h"

#include "tests/support/x_test_display.h"

#include <QGuiApplication>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

namespace {

using namespace core::misc::mac::dock;

TEST(DockTest, SideNames)
{
    struct Case
    {
        char const* name;
        int side;
    } const cases[] = {
        {"left", Left}, {"Left", Left}, {"TOP", Top}, {"right", Right}, {"bottom", Bottom},
        {"middle", 0},  {"", 0},        {" left", 0}, {"lefts", 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(orientationFromName(c.name), c.side) << c.name;
    EXPECT_EQ(orientationFromName(QString()), 0);
}

TEST(DockTest, TheSideTheWorkAreaLeavesOut)
{
    QRect const screen(100, 0, 1280, 1024);
    struct Case
    {
        QRect available;
        int side;
    } const cases[] = {
        {QRect(100, 0, 1280, 1024), Unknown}, {QRect(164, 0, 1216, 1024), Left},
        {QRect(100, 28, 1280, 996), Top},     {QRect(100, 0, 1200, 1024), Right},
        {QRect(100, 0, 1280, 976), Bottom}, // a top bar of 28 and a dock of 64 at the bottom: the dock
        {QRect(100, 28, 1280, 932), Bottom},  {QRect(110, 10, 1260, 1004), Left}, // a tie goes to the first side
        {QRect(0, 0, 1280, 1024), Unknown},   {QRect(), Unknown},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(orientationFromWorkArea(screen, c.available), c.side)
            << c.available.x() << "," << c.available.y() << " " << c.available.width() << "x" << c.available.height();
    }
    EXPECT_EQ(orientationFromWorkArea(QRect(), QRect(0, 0, 10, 10)), Unknown);
}

// The window manager announces what it keeps for its panel in _NET_WORKAREA; the test announces a panel of 40
// pixels along the bottom.
TEST(DockTest, TheDesktopsWorkAreaGivesTheSide)
{
    EXPECT_EQ(getOrientation(), Unknown);

    test_x11::Display x;
    ASSERT_TRUE(x.ok()) << "no X server at DISPLAY";
    char const name[] = "_NET_WORKAREA";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(x.connection(), xcb_intern_atom(x.connection(), 0, sizeof name - 1, name), nullptr);
    ASSERT_NE(atom, nullptr);
    std::uint32_t const area[] = {0, 0, x.screen()->width_in_pixels, std::uint32_t(x.screen()->height_in_pixels - 40)};
    xcb_change_property(x.connection(), XCB_PROP_MODE_REPLACE, x.root(), atom->atom, XCB_ATOM_CARDINAL, 32, 4, area);
    std::free(atom);
    x.sync();

    int argc = 1;
    char arg0[] = "dock_test";
    char* argv[] = {arg0, nullptr};
    QGuiApplication app(argc, argv);
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    EXPECT_EQ(getOrientation(), Bottom);
}

} // namespace
