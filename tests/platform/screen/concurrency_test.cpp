#include "platform/screen/capture.h"
#include "platform/screen/display.h"

#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Snapshots and the desktop drawing code grab from threads of their own, all through the one shared connection.
TEST(ScreenConcurrencyTest, CapturesFromSeveralThreadsAtOnce)
{
    test_x11::Display x;
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(x.hasPlainTrueColor());
    xcb_window_t const window = x.createWindow(100, 100, 50, 40, 0x446688);
    x.warpPointer(20, 30);

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                platform::screen::Image const area = platform::screen::captureArea(110 + t, 110, 20, 20);
                if (area.isNull() || area.pixel(5, 5) != 0xff446688u)
                    ++wrong;
                platform::screen::Image const own = platform::screen::captureWindow(window);
                if (own.width != 50 || own.pixel(49, 39) != 0xff446688u)
                    ++wrong;
                std::optional<platform::screen::Cursor> const cursor = platform::screen::currentCursor();
                if (!cursor || cursor->x != 20 || cursor->y != 30)
                    ++wrong;
                if (platform::screen::activeDisplays().size() != 1)
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}
