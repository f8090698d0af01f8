#include "platform/screen/display_listener.h"

#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Waits for the count to reach at least the value; generous, for a loaded machine.
bool waitForCount(std::atomic<int> const& count, int value, std::chrono::milliseconds timeout = 10s)
{
    auto const end = std::chrono::steady_clock::now() + timeout;
    while (count.load() < value) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(DisplayListenerTest, EachChangeOfTheDisplayListIsToldOnce)
{
    test_x11::Display x;
    ASSERT_TRUE(x.ok());
    std::atomic<int> calls{0};
    platform::screen::DisplayListener listener([&calls] { ++calls; });
    ASSERT_TRUE(listener.isListening());

    ASSERT_TRUE(x.setMonitor("VZ-EXTRA", 0, 0, 300, 200));
    ASSERT_TRUE(waitForCount(calls, 1));
    // Several polls later there is still just the one.
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(calls.load(), 1);

    ASSERT_TRUE(x.setMonitor("VZ-SECOND", 10, 0, 300, 200));
    ASSERT_TRUE(waitForCount(calls, 2));
    ASSERT_TRUE(x.removeMonitor("VZ-EXTRA"));
    ASSERT_TRUE(waitForCount(calls, 3));
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(calls.load(), 3);
}

TEST(DisplayListenerTest, AnEmptyCallbackListensToNothing)
{
    platform::screen::DisplayListener listener({});
    EXPECT_FALSE(listener.isListening());
}

} // namespace
