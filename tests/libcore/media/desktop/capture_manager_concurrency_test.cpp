#include "libcore/media/desktop/capture_manager.h"
#include "libcore/media/desktop/i_capture_client.h"
#include "libcore/media/i_video_sample.h"

#include "tests/libcore/media/desktop/desktop_test_core.h"
#include "tests/support/test_main.h"
#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::media::desktop::CaptureManager;
using core::media::desktop::ICaptureClient;

// The UI thread asks for clients of the same few targets, as sources are made there, and hands them to threads
// that start, read and pause them and let them go, as play, drawing and the end of a source do; meanwhile the UI
// thread runs the manager's queued reactions and prunes the registry. ThreadSanitizer watches the registry, the
// hubs' capture sets and the capturers.
TEST(CaptureManagerConcurrency, ClientsComeAndGoOnManyThreads)
{
    test_x11::Display x;
    ASSERT_TRUE(x.ok());
    desktop_test::DesktopCore core;
    xcb_window_t const window = x.createWindow(20, 20, 64, 48, 0x336699);
    CaptureManager manager(&core);

    std::mutex mutex;
    std::deque<std::shared_ptr<ICaptureClient>> handed;
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0;; ++i) {
                std::shared_ptr<ICaptureClient> client;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    if (!handed.empty()) {
                        client = std::move(handed.front());
                        handed.pop_front();
                    }
                }
                if (!client) {
                    if (done)
                        return;
                    std::this_thread::yield();
                    continue;
                }
                client->setPreviewMode((t + i) % 2 == 0);
                client->startCapturing();
                for (int r = 0; r < 5; ++r) {
                    for (auto const& frame : client->currentFrames())
                        (void)frame.sample->size();
                    (void)client->frameSize();
                    (void)client->isValid();
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                client->pauseCapturing();
                // The last holder may be this thread: the hub goes here.
            }
        });
    }
    for (int i = 0; i < 120; ++i) {
        std::shared_ptr<ICaptureClient> client;
        switch (i % 3) {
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
        {
            std::lock_guard<std::mutex> lock(mutex);
            handed.push_back(std::move(client));
        }
        if (i % 10 == 0)
            core.changeResolution(i % 20 ? core::video::resolution::Type::P1080 : core::video::resolution::Type::P720);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    done = true;
    for (std::thread& thread : threads)
        thread.join();
    QCoreApplication::processEvents();
}

} // namespace
