#include "libcore/telemetry/telemetry_info_capturer.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using core::telemetry::TelemetryInfo;
using core::telemetry::TelemetryInfoCapturer;

// The video engine reports its frame rate from its own thread while the UI thread takes samples.
TEST(TelemetryInfoCapturerConcurrency, TheFrameRateMayArriveFromAnotherThreadWhileSampling)
{
    TelemetryInfoCapturer capturer;
    std::atomic<bool> stop{false};
    std::atomic<unsigned> reported{0};
    unsigned lastSeen = 0;
    bool ordered = true;
    QObject::connect(&capturer, &TelemetryInfoCapturer::infoChanged, [&](TelemetryInfo const& info) {
        // The rates only grow, so a sample never carries an older one than the sample before.
        ordered = ordered && info.outputFps >= lastSeen;
        lastSeen = info.outputFps;
    });

    std::thread video([&] {
        for (unsigned fps = 1; !stop.load(); ++fps) {
            capturer.onActualFpsUpdated(fps);
            reported.store(fps);
        }
    });
    while (reported.load() == 0) {
        std::this_thread::yield();
    }
    for (int i = 0; i < 200; ++i) {
        capturer.startCapturing(1000);
        // The rate is stored before it is counted as reported, so it can be at most one ahead.
        unsigned const seen = capturer.getOutputFps();
        unsigned const done = reported.load();
        EXPECT_LE(seen, done + 1);
    }
    stop.store(true);
    video.join();
    capturer.stopCapturing();

    EXPECT_TRUE(ordered);
    EXPECT_GT(lastSeen, 0u);
    EXPECT_EQ(capturer.getOutputFps(), reported.load());
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
