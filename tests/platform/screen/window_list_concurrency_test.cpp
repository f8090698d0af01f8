/*
 * Four reader threads take 40 window lists each while a fifth thread creates and destroys windows,
 * and each list must hold the steady window with its title. Readers only count misses; the main
 * thread checks the count after joining them all.
 */
#include "platform/screen/window_list.h"

#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// The window sources and the remote-control API list windows from threads of their own while windows come and go.
TEST(WindowListConcurrencyTest, ListsFromSeveralThreadsWhileWindowsComeAndGo)
{
    test_x11::Display x;
    ASSERT_TRUE(x.ok());
    xcb_window_t const steady = x.createWindow(0, 0, 30, 30, 0x112233);
    std::string const title = "Steady";
    xcb_change_property(x.connection(), XCB_PROP_MODE_REPLACE, steady, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        std::uint32_t(title.size()), title.data());
    x.sync();

    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 40; ++i) {
                bool found = false;
                for (platform::screen::WindowDescription const& w : platform::screen::onScreenWindows()) {
                    if (w.number == steady)
                        found = w.hasName && w.name == title;
                }
                // A missing window and a wrong or absent title both leave found false, so one list
                // adds at most one.
                if (!found)
                    ++wrong;
            }
        });
    }
    std::thread churn([&] {
        while (!done) {
            xcb_window_t const w = x.createWindow(40, 40, 10, 10, 0x445566);
            x.destroy(w);
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    // Set only after the readers are joined, so windows keep changing while they list;
    // churn.join() would otherwise never return.
    done = true;
    churn.join();
    EXPECT_EQ(wrong.load(), 0);
}
