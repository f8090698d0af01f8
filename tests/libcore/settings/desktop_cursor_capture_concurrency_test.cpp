#include "libcore/settings/desktop.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using core::settings::Desktop;

namespace {

// Capture threads read the switch for every frame while the UI flips it; each read must see a whole value that
// the UI set, and the UI's signals must match its changes one for one.
TEST(DesktopCursorCapture, CaptureThreadsReadWhileTheUiSwitches)
{
    Desktop desktop;
    desktop.enableCursorCapture(true);
    QSignalSpy spy(&desktop, &Desktop::cursorCaptureEnabledChanged);

    std::atomic<bool> stop{false};
    std::atomic<int> seenOn{0};
    std::atomic<int> seenOff{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                if (desktop.isCursorCaptureEnabled())
                    seenOn.fetch_add(1, std::memory_order_relaxed);
                else
                    seenOff.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }

    // The flips must overlap the reads: on a loaded machine the readers may not have run at all yet.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seenOn.load() + seenOff.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();

    int const flips = 40;
    for (int i = 0; i < flips; ++i)
        desktop.enableCursorCapture(i % 2 != 0);
    stop.store(true);
    for (auto& reader : readers)
        reader.join();

    // Starting from true, the first request (false) changes it and so does every following one.
    EXPECT_EQ(spy.count(), flips);
    EXPECT_TRUE(desktop.isCursorCaptureEnabled());
    EXPECT_GT(seenOn.load() + seenOff.load(), 0);
}

} // namespace
