#include "platform/screen/capture.h"
#include "platform/screen/x_connection.h"
#include "platform/screen/x_image.h"

#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using platform::screen::Image;
namespace x11 = platform::screen::x11;

std::string hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// Every pixel of the rectangle has the value; the failure names the first one that does not.
testing::AssertionResult allPixels(Image const& image, int x, int y, int width, int height, std::uint32_t value)
{
    if (image.isNull())
        return testing::AssertionFailure() << "the image is null";
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            if (image.pixel(column, row) != value) {
                return testing::AssertionFailure() << "pixel (" << column << ", " << row << ") is "
                                                   << hex(image.pixel(column, row)) << ", expected " << hex(value);
            }
        }
    }
    return testing::AssertionSuccess();
}

class CaptureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!x.ok())
            GTEST_FAIL() << "no X server at DISPLAY";
        ASSERT_TRUE(x.hasPlainTrueColor());
    }

    test_x11::Display x;
};

TEST_F(CaptureTest, AreaShowsTheWindowsColours)
{
    x.createWindow(100, 100, 200, 150, 0x3366cc);
    x.createWindow(300, 100, 100, 150, 0xff8000);

    // Straddles both windows: left half blue, right half orange, all opaque.
    Image const image = platform::screen::captureArea(250, 120, 100, 40);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width, 100);
    EXPECT_EQ(image.height, 40);
    EXPECT_EQ(image.bytesPerRow, 400);
    EXPECT_TRUE(allPixels(image, 0, 0, 50, 40, 0xff3366ccu));
    EXPECT_TRUE(allPixels(image, 50, 0, 50, 40, 0xffff8000u));
}

// Both ways of moving pixels must agree byte for byte; a region of odd width shows row padding faults.
TEST_F(CaptureTest, SharedMemoryAndSocketGiveTheSamePixels)
{
    x.createWindow(10, 10, 37, 23, 0x123456);
    x.createWindow(30, 20, 40, 30, 0xabcdef);
    std::shared_ptr<x11::Connection> connection = x11::Connection::shared();
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->hasSharedMemory());

    Image shared;
    Image socket;
    ASSERT_TRUE(
        x11::readDrawable(*connection, connection->root(), 5, 5, 71, 53, 0, x11::Transfer::SharedMemory, &shared));
    ASSERT_TRUE(x11::readDrawable(*connection, connection->root(), 5, 5, 71, 53, 0, x11::Transfer::Socket, &socket));
    EXPECT_EQ(shared.data, socket.data);
    EXPECT_EQ(shared.pixel(10, 10), 0xff123456u);
    EXPECT_EQ(shared.pixel(40, 30), 0xffabcdefu);
}

TEST_F(CaptureTest, AreaOffTheRootWindowIsOpaqueBlack)
{
    int const width = x.screen()->width_in_pixels;
    int const height = x.screen()->height_in_pixels;
    x.createWindow(width - 80, height - 44, 80, 44, 0x00ff00);

    Image const image = platform::screen::captureArea(width - 40, height - 20, 100, 50);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(allPixels(image, 0, 0, 40, 20, 0xff00ff00u));
    EXPECT_TRUE(allPixels(image, 40, 0, 60, 50, 0xff000000u));
    EXPECT_TRUE(allPixels(image, 0, 20, 100, 30, 0xff000000u));

    Image const away = platform::screen::captureArea(-500, -400, 30, 20);
    EXPECT_TRUE(allPixels(away, 0, 0, 30, 20, 0xff000000u));
    EXPECT_EQ(away.width, 30);
}

TEST_F(CaptureTest, EmptyAreasGiveNullImages)
{
    struct Case
    {
        int x, y, width, height;
    } const cases[] = {{0, 0, 0, 10}, {0, 0, 10, 0}, {10, 10, -5, 5}, {10, 10, 5, -5}, {0, 0, -1, -1}};
    for (Case const& c : cases)
        EXPECT_TRUE(platform::screen::captureArea(c.x, c.y, c.width, c.height).isNull())
            << c.x << ", " << c.y << ", " << c.width << " x " << c.height;
}

TEST_F(CaptureTest, WindowGivesItsOwnPixels)
{
    xcb_window_t const window = x.createWindow(200, 300, 64, 48, 0xc01020);
    Image const image = platform::screen::captureWindow(window);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 48);
    EXPECT_TRUE(allPixels(image, 0, 0, 64, 48, 0xffc01020u));
}

TEST_F(CaptureTest, WindowPartlyOffScreenIsTransparentWhereNothingIsKept)
{
    int const width = x.screen()->width_in_pixels;
    xcb_window_t const window = x.createWindow(width - 30, 50, 100, 20, 0x0000ff);
    Image const image = platform::screen::captureWindow(window);
    ASSERT_EQ(image.width, 100);
    EXPECT_TRUE(allPixels(image, 0, 0, 30, 20, 0xff0000ffu));
    EXPECT_TRUE(allPixels(image, 30, 0, 70, 20, 0u));
}

// A redirected window keeps its contents off screen: windows over it and the screen's edge do not matter.
TEST_F(CaptureTest, RedirectedWindowIsReadFromItsOwnPicture)
{
    int const width = x.screen()->width_in_pixels;
    xcb_window_t const covered = x.createWindow(400, 400, 120, 90, 0x808000, true, true);
    x.createWindow(380, 380, 100, 100, 0x00ffff);
    xcb_window_t const offScreen = x.createWindow(width - 20, 600, 50, 30, 0x804020, true, true);

    EXPECT_TRUE(allPixels(platform::screen::captureWindow(covered), 0, 0, 120, 90, 0xff808000u));
    EXPECT_TRUE(allPixels(platform::screen::captureWindow(offScreen), 0, 0, 50, 30, 0xff804020u));
    // The screen itself does show the window on top.
    EXPECT_EQ(platform::screen::captureArea(450, 450, 1, 1).pixel(0, 0), 0xff00ffffu);
}

// A window inside a redirected top-level (as in a frame a compositing window manager made) is cut out of the
// top-level's picture.
TEST_F(CaptureTest, ChildOfARedirectedTopLevelIsCutFromItsPicture)
{
    xcb_window_t const frame = x.createWindow(600, 100, 200, 160, 0x202020, true, true);
    xcb_window_t const client = x.createWindow(10, 25, 180, 120, 0x40c040, true, false, frame);
    x.createWindow(650, 150, 60, 60, 0xff00ff);

    Image const image = platform::screen::captureWindow(client);
    ASSERT_EQ(image.width, 180);
    ASSERT_EQ(image.height, 120);
    EXPECT_TRUE(allPixels(image, 0, 0, 180, 120, 0xff40c040u));
}

TEST_F(CaptureTest, WindowWithAlphaKeepsIt)
{
    xcb_visualid_t const visual = x.argbVisual();
    if (!visual)
        GTEST_SKIP() << "the server has no 32-bit visual";
    // Premultiplied: half transparent dark orange.
    xcb_window_t const window = x.createWindow(50, 600, 40, 30, 0x80603010u, true, true, XCB_WINDOW_NONE, 32, visual);
    Image const image = platform::screen::captureWindow(window);
    EXPECT_TRUE(allPixels(image, 0, 0, 40, 30, 0x80603010u));
}

TEST_F(CaptureTest, WindowsWithoutPicturesGiveNullImages)
{
    xcb_window_t const unmapped = x.createWindow(10, 10, 20, 20, 0xffffff, false);
    xcb_window_t const inputOnly = x.createInputOnlyWindow(10, 10, 20, 20);
    xcb_window_t const destroyed = x.createWindow(10, 10, 20, 20, 0xffffff);
    x.destroy(destroyed);
    xcb_window_t const unmappedParent = x.createWindow(100, 10, 50, 50, 0x111111, false);
    xcb_window_t const childOfUnmapped = x.createWindow(5, 5, 10, 10, 0x222222, true, false, unmappedParent);
    xcb_pixmap_t const pixmap = xcb_generate_id(x.connection());
    xcb_create_pixmap(x.connection(), x.screen()->root_depth, pixmap, x.root(), 20, 20);
    x.sync();

    struct Case
    {
        char const* what;
        std::uint32_t window;
    } const cases[] = {
        {"unmapped", unmapped},
        {"input only", inputOnly},
        {"destroyed", destroyed},
        {"child of an unmapped window", childOfUnmapped},
        {"none", 0u},
        {"never created", 0x7ffffff0u},
        {"a pixmap", pixmap},
    };
    for (Case const& c : cases)
        EXPECT_TRUE(platform::screen::captureWindow(c.window).isNull()) << c.what;
}

TEST_F(CaptureTest, CursorImageHotSpotAndPosition)
{
    x.setRootCursor(0xffff, 0, 0, 0, 0, 0xffff, 3, 5);
    x.warpPointer(300, 200);

    std::optional<platform::screen::Cursor> const cursor = platform::screen::currentCursor();
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(cursor->x, 300);
    EXPECT_EQ(cursor->y, 200);
    EXPECT_EQ(cursor->hotX, 3);
    EXPECT_EQ(cursor->hotY, 5);
    ASSERT_EQ(cursor->image.width, 16);
    ASSERT_EQ(cursor->image.height, 16);
    EXPECT_TRUE(allPixels(cursor->image, 0, 0, 16, 8, 0xffff0000u));
    EXPECT_TRUE(allPixels(cursor->image, 0, 8, 16, 8, 0xff0000ffu));

    x.warpPointer(17, 923);
    std::optional<platform::screen::Cursor> const moved = platform::screen::currentCursor();
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->x, 17);
    EXPECT_EQ(moved->y, 923);
}

// Colour layouts other than 8 bits a channel still come out as 0xAARRGGBB; 16-bit pixels are refused.
TEST(ConvertPixelsTest, LayoutsAndByteOrders)
{
    x11::PixelLayout const standard{32, 32, 0xff0000u, 0xff00u, 0xffu};
    std::uint8_t const little[] = {0x30, 0x20, 0x10, 0x00, 0x33, 0x22, 0x11, 0x80};
    Image image;
    ASSERT_TRUE(x11::convertPixels(little, 2, 1, 8, 24, standard, true, &image));
    EXPECT_EQ(image.pixel(0, 0), 0xff102030u);
    EXPECT_EQ(image.pixel(1, 0), 0xff112233u);
    ASSERT_TRUE(x11::convertPixels(little, 2, 1, 8, 32, standard, true, &image));
    EXPECT_EQ(image.pixel(1, 0), 0x80112233u);

    std::uint8_t const big[] = {0x00, 0x10, 0x20, 0x30};
    ASSERT_TRUE(x11::convertPixels(big, 1, 1, 4, 24, standard, false, &image));
    EXPECT_EQ(image.pixel(0, 0), 0xff102030u);

    // Blue in the high bits, 10 bits a channel: the top 8 bits of each survive.
    x11::PixelLayout const wide{32, 32, 0x3ffu, 0xffc00u, 0x3ff00000u};
    std::uint32_t const word = (0x3ffu << 20) | (0x200u << 10) | 0x004u;
    std::uint8_t bytes[4];
    std::memcpy(bytes, &word, 4);
    ASSERT_TRUE(x11::convertPixels(bytes, 1, 1, 4, 30, wide, true, &image));
    EXPECT_EQ(image.pixel(0, 0), 0xff0180ffu);

    // Padding at the end of the source rows is skipped.
    std::uint8_t const padded[] = {1, 2, 3, 0, 9, 9, 9, 9, 4, 5, 6, 0, 9, 9, 9, 9};
    ASSERT_TRUE(x11::convertPixels(padded, 1, 2, 8, 24, standard, true, &image));
    EXPECT_EQ(image.pixel(0, 1), 0xff060504u);

    x11::PixelLayout const sixteen{16, 32, 0xf800u, 0x7e0u, 0x1fu};
    EXPECT_FALSE(x11::convertPixels(little, 2, 1, 4, 16, sixteen, true, &image));
}

} // namespace
