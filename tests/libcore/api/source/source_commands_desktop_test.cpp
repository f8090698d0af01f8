// The desktop kinds of the source commands under the test's own X server: the whole desktop shown in the live
// frame, the window picked by its caption, and the area around the pointer.

#include "libcore/api/commands/source_commands.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/cursor_area_info.h"
#include "libcore/video/source/info/full_screen_info.h"
#include "tests/libcore/api/source/source_commands_support.h"
#include "tests/support/test_main.h"
#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Puts real windows on an X display, sends source commands to layer 0 of the live box, and checks
// which item the layer's playlist ends up with. The fixture connects to the display, then resets
// the live box and takes its one layer; the test bodies draw windows, sync, run a command and read
// the result back through the playlist. An empty string from run() means success, other text is
// the command's error. The engine root is shared by the process, and the reset leaves the playlist
// alone, so what a test finds there comes from its own last successful command.
VZ_USE_TEST_MAIN(gui_application);

namespace source_commands_desktop_test {

using namespace source_commands_support;
namespace info = core::video::source::info;

class SourceCommandsDesktop : public ::testing::Test
{
protected:
    // A fatal failure in here keeps gtest from running the test body, which is why the bodies use
    // the display, the box and the layer without further checks.
    void SetUp() override
    {
        if (!x.ok())
            GTEST_FAIL() << "no X server at DISPLAY";
        // Windows are painted with raw pixel values, and the frame check reads 0x40a0f0 as red
        // 0x40, green 0xa0, blue 0xf0. That holds only on a plain true colour screen.
        ASSERT_TRUE(x.hasPlainTrueColor());
        box = freshLiveBox(index);
        layer = box->layers().front();
    }


    // A window as a toolkit names one: its title and its application's class.
    xcb_window_t appWindow(std::string const& className, std::string const& title, int x0, std::uint32_t colour)
    {
        xcb_window_t const w = x.createWindow(x0, 20, 60, 40, colour);
        x.setText(w, x.atom("_NET_WM_NAME"), x.atom("UTF8_STRING"), title);
        x.setText(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
        // WM_CLASS holds two strings, instance then class, each ended by a null byte. The middle
        // null is added as a one-character std::string, because a null inside the literal would
        // cut the text short there.
        x.setText(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, "inst" + std::string(1, '\0') + className + '\0');
        x.sync();
        return w;
    }

    // EXPECT is used because an ASSERT cannot return from a function with a result. An empty
    // playlist gives a null pointer, which makes the caller's cast null and its check fail.
    QSharedPointer<info::Info> onlyItem()
    {
        auto const playlist = layer->player()->playlist();
        auto const ids = playlist->orderedIdentifiers();
        EXPECT_EQ(ids.size(), 1u);
        return ids.empty() ? QSharedPointer<info::Info>() : playlist->item(ids.front());
    }

    test_x11::Display x;
    int index = 0;
    // Borrowed from the engine's collection; the fixture does not delete it.
    core::video::box::IBox* box = nullptr;
    LayerPtr layer;
};

} // namespace source_commands_desktop_test

using namespace source_commands_desktop_test;

TEST_F(SourceCommandsDesktop, TheWholeDesktopShowsInTheLayer)
{
    int const width = x.screen()->width_in_pixels;
    int const height = x.screen()->height_in_pixels;
    // Covers the whole screen in one colour, so that any point of the captured desktop away from
    // the pointer has a known value.
    x.createWindow(0, 0, width, height, 0x40a0f0);
    x.sync();
    ASSERT_EQ(run(make<SetFullscreenSource>(widen(index), 0u)), QString());
    ASSERT_TRUE(onlyItem().dynamicCast<info::FullScreenInfo>());
    // Off the middle, where the pointer is drawn.
    expectFrame({{0.4, 0.4, QColor(0x40, 0xa0, 0xf0)}, {0.6, 0.7, QColor(0x40, 0xa0, 0xf0)}},
                QStringLiteral("set_source_fullscreen"));

    ASSERT_EQ(run(make<SetCursorAreaSource>(widen(index), 0u)), QString());
    ASSERT_TRUE(onlyItem().dynamicCast<info::CursorAreaInfo>());
}

TEST_F(SourceCommandsDesktop, AWindowIsFoundByItsExactCaptionFrontmostFirst)
{
    // The order of these two calls matters: X stacks a new window above its siblings, so the
    // second is the frontmost. They span 10 to 70 and 90 to 150 across and do not overlap, so only
    // the stacking order sets them apart.
    xcb_window_t const back = appWindow("Painter", "Sketch", 10, 0xc02040);
    xcb_window_t const front = appWindow("Painter", "Sketch", 90, 0x20c040);
    // A window without a title is captioned by its application alone.
    appWindow("Viewer", "", 170, 0x2040c0);
    ASSERT_NE(back, front);

    ASSERT_EQ(run(make<SetApplicationSource>(widen(index), 0u, QStringLiteral("Painter - Sketch"))), QString());
    auto const window = onlyItem().dynamicCast<info::ApplicationInfo>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->window(), std::uint64_t(front)) << "the frontmost of two windows of one caption";
    EXPECT_FALSE(window->isCapturedByArea());

    ASSERT_EQ(run(make<SetApplicationSource>(widen(index), 0u, QStringLiteral("Viewer"))), QString());
    EXPECT_TRUE(onlyItem().dynamicCast<info::ApplicationInfo>());

    // Captions are compared exactly.
    for (char const* caption : {"painter - sketch", "Painter", "Viewer - ", "Painter - Sketch "}) {
        EXPECT_EQ(run(make<SetApplicationSource>(widen(index), 0u, QString::fromLatin1(caption))),
                  QStringLiteral("no such application"))
            << caption;
    }
    // The item left is the one from the "Viewer" request, the last that succeeded.
    EXPECT_TRUE(onlyItem().dynamicCast<info::ApplicationInfo>()) << "the refused requests kept the playlist";
}
