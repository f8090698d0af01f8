/*
 * Stress tests that call the X11 capturers from several threads at once, on a desktop of two
 * monitors. One restarts and stops a display stream from two threads while its callback counts
 * frames, the other reads an area capturer's frames on a second thread while a third adds and
 * removes a monitor. Little is asserted about the pictures; what counts is that no callback comes
 * after waitFinished(), that listed frames have samples and that the threads end.
 */
#include "libcore/media/desktop/x11/display_capturer.h"
#include "libcore/media/desktop/x11/static_area_capturer.h"

#include "tests/libcore/media/desktop/x11/desktop_x11_fixture.h"

#include <atomic>

namespace {

using core::media::desktop::x11::DisplayCapturer;
using core::media::desktop::x11::IDisplayFrame;
using core::media::desktop::x11::StaticAreaCapturer;
using desktop_test::waitUntil;
using namespace std::chrono_literals;

class DesktopCaptureConcurrencyTest : public desktop_test::TwoMonitorTest
{
};

// Streams are started, replaced and stopped from two threads while frames arrive; once waitFinished() has
// returned, no callback runs any more.
TEST_F(DesktopCaptureConcurrencyTest, StopAndWaitWhileFramesArrive)
{
    unsigned int const right = displayAt(QPoint(640, 0));
    DisplayCapturer::StreamDesc desc;
    desc.displayId = right;
    desc.sourceRect = QRect(0, 0, 200, 200);
    for (int round = 0; round < 8; ++round) {
        DisplayCapturer capturer(core.uiContext());
        // The callback refers to these locals, which are destroyed before the capturer declared
        // above them. No delivery may be left running when the round ends, which is what
        // waitFinished() ensures.
        std::atomic<int> frames{0};
        std::atomic<bool> finished{false};
        std::atomic<bool> late{false};
        auto callback = [&](std::shared_ptr<IDisplayFrame> const& frame) {
            if (finished.load())
                late = true;
            // Touch the pixels, as a consumer does.
            volatile QRgb pixel = frame->image().pixel(0, 0);
            (void)pixel;
            ++frames;
        };
        ASSERT_TRUE(capturer.start(desc, callback));
        ASSERT_TRUE(waitUntil([&] { return frames.load() > 0; }));
        std::thread other([&] {
            for (int i = 0; i < 5; ++i) {
                capturer.start(desc, callback);
                std::this_thread::sleep_for(3ms);
                capturer.stopAsync();
            }
        });
        for (int i = 0; i < 5; ++i) {
            capturer.start(desc, callback);
            std::this_thread::sleep_for(2ms);
        }
        // Joined before waiting, as the other thread could otherwise start a new stream after
        // waitFinished() had returned.
        other.join();
        capturer.waitFinished();
        finished = true;
        // finished is set only once the wait is over, so a callback that sees it came too late;
        // the pause gives such a callback time to show itself.
        std::this_thread::sleep_for(30ms);
        EXPECT_FALSE(late.load()) << "round " << round;
    }
}

// Capturers are made, read from, retuned and destroyed while a monitor comes and goes.
TEST_F(DesktopCaptureConcurrencyTest, CapturersComeAndGoWhileDisplaysChange)
{
    std::atomic<bool> done{false};
    // Connected here: libXau, which every new connection reads the authorisation with, is not thread-safe, and
    // the capturers connect on this thread.
    test_x11::Display other;
    ASSERT_TRUE(other.ok());
    std::thread changer([&] {
        bool present = false;
        while (!done.load()) {
            if (present)
                other.removeMonitor("VZ-FLICKER");
            else
                other.setMonitor("VZ-FLICKER", 0, 512, 640, 512);
            present = !present;
            std::this_thread::sleep_for(120ms);
        }
    });
    for (int round = 0; round < 6; ++round) {
        StaticAreaCapturer capturer(QRect(), &core);
        capturer.setFPSHint(60);
        capturer.start();
        // The result is ignored on purpose of the test's aim: the calls below have to work with an
        // empty list of frames too.
        waitUntil([&] { return !capturer.currentFrames().isEmpty(); }, 5s);
        std::thread reader([&] {
            for (int i = 0; i < 50; ++i) {
                for (auto const& frame : capturer.currentFrames())
                    EXPECT_TRUE(frame.sample);
                std::this_thread::sleep_for(2ms);
            }
        });
        capturer.setMaxResolutionHint(QSize(640, 360));
        capturer.setCursorCaptured(round % 2 == 0);
        capturer.detachedCurrentFrames();
        std::this_thread::sleep_for(150ms);
        // The capturer is a local of this round, so its reader must have ended before it is
        // destroyed.
        reader.join();
    }
    done = true;
    changer.join();
}

} // namespace
