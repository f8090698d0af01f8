/*
 * Drives monitor changes on a test X display and counts the callbacks they cause. After each
 * change the tests pause for the settling time before reading the final count, so a late duplicate
 * or an unwanted call has time to show. The counter is atomic because the callback runs while the
 * test thread is sleeping or polling.
 */
#include "libcore/media/desktop/x11/reconfig_notifier.h"

#include "tests/libcore/media/desktop/x11/desktop_x11_fixture.h"

#include <atomic>

namespace {

using core::media::desktop::x11::ReconfigNotifier;
using desktop_test::waitUntil;
using namespace std::chrono_literals;

// Long enough for several reads of the display list: a second notification of one change would show by then.
constexpr auto settle = 800ms;

TEST(ReconfigNotifierTest, OneNotificationPerAddedOrRemovedMonitor)
{
    test_x11::Display x;
    ASSERT_TRUE(x.ok());
    std::atomic<int> calls{0};
    ReconfigNotifier notifier;
    auto count = [&calls] { ++calls; };
    notifier.setCallback(count);
    // Set twice: still registered once.
    notifier.setCallback(count);
    ASSERT_TRUE(notifier.isRegistered());

    ASSERT_TRUE(x.setMonitor("VZ-ADDED", 640, 0, 640, 1024));
    // Reaching 1 proves the change was reported; the exact check after the pause proves it was not
    // reported twice.
    ASSERT_TRUE(waitUntil([&] { return calls.load() >= 1; }));
    std::this_thread::sleep_for(settle);
    EXPECT_EQ(calls.load(), 1);

    // The counter is not reset, so the removal has to take it from 1 to 2.
    ASSERT_TRUE(x.removeMonitor("VZ-ADDED"));
    ASSERT_TRUE(waitUntil([&] { return calls.load() >= 2; }));
    std::this_thread::sleep_for(settle);
    EXPECT_EQ(calls.load(), 2);
}

TEST(ReconfigNotifierTest, AnEmptyCallbackLeavesTheNotifierSilent)
{
    test_x11::Display x;
    ASSERT_TRUE(x.ok());
    std::atomic<int> calls{0};
    ReconfigNotifier notifier;
    EXPECT_FALSE(notifier.isRegistered());
    notifier.setCallback([&calls] { ++calls; });
    notifier.setCallback({});
    EXPECT_FALSE(notifier.isRegistered());
    ASSERT_TRUE(x.setMonitor("VZ-ADDED", 640, 0, 640, 1024));
    std::this_thread::sleep_for(settle);
    EXPECT_EQ(calls.load(), 0);
}

} // namespace
