/*
 * Checks the capturer from the outside: a QSignalSpy on infoChanged collects the samples, and the
 * getters are compared with the sample delivered last. A start emits its sample before it returns,
 * so the tests count it without running the event loop, while later samples come from the timer
 * and need events to be processed. Where no timer sample may interfere, the interval is 60000 ms,
 * far longer than a test runs.
 */
#include "libcore/telemetry/telemetry_info_capturer.h"
#include "tests/libcore/telemetry/thread_cpu.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <ctime>
#include <stdexcept>

namespace {

using core::telemetry::TelemetryInfo;
using core::telemetry::TelemetryInfoCapturer;
using telemetry_test::burnCpu;

TelemetryInfo infoAt(QSignalSpy const& spy, int index)
{
    // The index counts emissions from 0, and the inner at(0) is the signal's first argument, held
    // as a QVariant.
    return spy.at(index).at(0).value<TelemetryInfo>();
}

// Runs the event loop for a while, whatever arrives.
void spin(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        // Without WaitForMoreEvents this returns at once when nothing is pending, so the loop
        // polls until the time is up. The 10 limits how many milliseconds one call may go on
        // handling events.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

TEST(TelemetryInfoCapturer, NothingRunsBeforeStartThenTheFirstSampleComesAtOnceWithoutLoad)
{
    TelemetryInfoCapturer capturer;
    QSignalSpy spy(&capturer, &TelemetryInfoCapturer::infoChanged);
    spin(50);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(capturer.isCapturingActive());
    EXPECT_EQ(capturer.getMemoryUsage(), 0u);

    // Work done before the first start must not show in the first sample: there is no earlier
    // reading to measure from, so its load is exactly 0.0.
    burnCpu(0.05);
    capturer.startCapturing(60000);
    ASSERT_EQ(spy.count(), 1);
    TelemetryInfo const first = infoAt(spy, 0);
    EXPECT_EQ(first.cpuLoad, 0.0);
    EXPECT_GT(first.memoryUsage, 1024u * 1024u);
    EXPECT_EQ(capturer.getMemoryUsage(), first.memoryUsage);
    EXPECT_EQ(capturer.getCpuLoad(), 0.0);
    EXPECT_TRUE(capturer.isCapturingActive());

    // A second start samples again at once, now measuring from the first.
    burnCpu(0.1);
    capturer.startCapturing(60000);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_GT(infoAt(spy, 1).cpuLoad, 0.0);
    EXPECT_EQ(capturer.getCpuLoad(), infoAt(spy, 1).cpuLoad);
}

TEST(TelemetryInfoCapturer, TheTimerSamplesAtTheIntervalAndStopKeepsTheLastValues)
{
    TelemetryInfoCapturer capturer;
    QSignalSpy spy(&capturer, &TelemetryInfoCapturer::infoChanged);

    // A long interval first, replaced by a short one: only the new one can bring samples this soon.
    capturer.startCapturing(60000);
    capturer.startCapturing(20);
    // Each start has sampled at once, which makes two before any tick. The loop then waits for
    // four more, about 80 ms at this interval, and gives up after 3 s.
    ASSERT_EQ(spy.count(), 2);
    QElapsedTimer timer;
    timer.start();
    while (spy.count() < 6 && timer.elapsed() < 3000) {
        spy.wait(100);
    }
    ASSERT_GE(spy.count(), 6);

    capturer.stopCapturing();
    EXPECT_FALSE(capturer.isCapturingActive());
    int const samples = spy.count();
    TelemetryInfo const last = infoAt(spy, samples - 1);
    spin(100);
    EXPECT_EQ(spy.count(), samples);
    EXPECT_EQ(capturer.getMemoryUsage(), last.memoryUsage);
    EXPECT_EQ(capturer.getCpuLoad(), last.cpuLoad);
}

TEST(TelemetryInfoCapturer, AFrameRateReceivedWhileStoppedIsCarriedByTheNextStart)
{
    TelemetryInfoCapturer capturer;
    QSignalSpy spy(&capturer, &TelemetryInfoCapturer::infoChanged);

    capturer.onActualFpsUpdated(25);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(capturer.getOutputFps(), 25u);
    capturer.startCapturing(60000);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(infoAt(spy, 0).outputFps, 25u);

    capturer.stopCapturing();
    capturer.onActualFpsUpdated(30);
    capturer.onActualFpsUpdated(60);
    spin(20);
    EXPECT_EQ(spy.count(), 1);
    capturer.startCapturing(60000);
    // Two rates arrived while stopped, 30 and then 60, but the start adds one sample only and it
    // carries the later rate.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(infoAt(spy, 1).outputFps, 60u);
}

TEST(TelemetryInfoCapturer, AnIntervalBelowOneMillisecondIsRefused)
{
    TelemetryInfoCapturer capturer;
    QSignalSpy spy(&capturer, &TelemetryInfoCapturer::infoChanged);
    for (int interval : {0, -1, -1000}) {
        EXPECT_THROW(capturer.startCapturing(interval), std::invalid_argument) << interval;
    }
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(capturer.isCapturingActive());

    // A refused restart leaves a running capture as it was.
    capturer.startCapturing(60000);
    EXPECT_THROW(capturer.startCapturing(0), std::invalid_argument);
    EXPECT_TRUE(capturer.isCapturingActive());
    EXPECT_EQ(spy.count(), 1);
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
