/*
 * Runs drawing and switching of one overlay on two threads at once. The main thread steps the
 * clock and changes the members, the other draws into its own frame until told to stop, and the
 * final counts show that no tick was lost.
 */
#include "libcore/video/time/time.h"

#include "tests/support/stepped_overlay_clock.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using core::video::time::Time;

VZ_USE_TEST_MAIN(gui_application);

// The video thread draws the overlay while the owner's thread ticks the members and switches them on, off,
// visible and invisible.
TEST(TimeOverlayConcurrency, FramesDrawWhileTheMembersTickAndSwitch)
{
    auto stepped = std::make_shared<test_support::SteppedOverlayClock>();
    Time time(stepped);
    time.clock()->enable();
    time.timer()->enable();
    time.stopwatch()->enable();
    time.timer()->start();
    time.stopwatch()->start();

    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread video([&] {
        QImage frame(320, 180, QImage::Format_ARGB32_Premultiplied);
        while (!stop) {
            frame.fill(Qt::transparent);
            time.draw(&frame);
            ++frames;
        }
    });
    for (int i = 0; i < 200; ++i) {
        stepped->advance(1000);
        // Hides the overlay on every third round; the stopwatch goes on at 0, off at 10, on at 20
        // and so forth.
        time.setVisible(i % 3 != 0);
        if (i % 10 == 0)
            time.stopwatch()->setEnabled(i % 20 == 0);
        if (i % 25 == 0)
            time.timer()->setColor(QColor(i, 0, 255 - i));
        QCoreApplication::processEvents();
    }
    // Keeps the overlay alive and the loop running until at least 50 frames were drawn, however
    // late the thread started.
    while (frames < 50)
        std::this_thread::yield();
    stop = true;
    video.join();
    QThreadPool::globalInstance()->waitForDone();
    // 200 steps of one second, hidden and disabled rounds included.
    EXPECT_EQ(time.stopwatch()->time(), 200);
    EXPECT_EQ(time.timer()->time(), 18000 - 200);
}
