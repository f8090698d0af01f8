#include "libcore/media/desktop/capture_manager.h"
#include "libcore/media/desktop/i_capture_client.h"
#include "libcore/media/i_video_sample.h"

#include "tests/libcore/media/desktop/desktop_test_core.h"
#include "tests/support/test_main.h"
#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::media::desktop::CaptureManager;
using core::media::desktop::ICaptureClient;

// Threads ask for clients of the same few targets, start, read and pause them and let them go, while the UI
// thread runs the manager's queued reactions and prunes the registry. ThreadSanitizer watches the registry, the
// hubs' capture sets and the capturers.
TEST(CaptureManagerConcurrency, ClientsComeAndGoOnManyThreads)
{
    test_x11::Display x;
    ASSERT_TRUE(x.ok());
    desktop_test::DesktopCore core;
    xcb_window_t const window = x.createWindow(20, 20, 64, 48, 0x336699);
    CaptureManager manager(&core);

    std::atomic<int> running{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        ++running;
        threads.emplace_back([&, t] {
            for (int i = 0; i < 30; ++i) {
                std::shared_ptr<ICaptureClient> client;
                switch ((t + i) % 3) {
                case 0:
                    client = manager.createAppWindowClient(int(window));
                    break;
                case 1:
                    client = manager.createStaticAreaClient(QRect(0, 0, 64, 48));
                    break;
                default:
                    client = manager.createDynamicAreaClient();
                    break;
                }
                client->setPreviewMode(i % 2 == 0);
                client->startCapturing();
                for (int r = 0; r < 5; ++r) {
                    for (auto const& frame : client->currentFrames())
                        (void)frame.sample->size();
                    (void)client->frameSize();
                    (void)client->isValid();
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                client->pauseCapturing();
            }
            --running;
        });
    }
    while (running > 0) {
        core.changeResolution(running % 2 ? core::video::resolution::Type::P1080 : core::video::resolution::Type::P720);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    for (std::thread& thread : threads)
        thread.join();
    QCoreApplication::processEvents();
}

} // namespace
