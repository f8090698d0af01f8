// The telemetry facade on a real engine root: starting and stopping reach the engine's capturer, each sample comes
// with the capturer's figures, and an interval the capturer cannot take is refused without effect.

#include "core/facade/telemetry.h"

#include "core/facade/facades.h"
#include "libcore/telemetry/telemetry_info.h"
#include "libcore/telemetry/telemetry_info_capturer.h"
#include "tests/support/engine_root.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace telemetry_facade_test {

using core::facade::TelemetrySample;

class TelemetryFacade : public ::testing::Test
{
protected:
    void TearDown() override { telemetry.stop(); }

    core::telemetry::TelemetryInfoCapturer* capturer() const { return root.root->infoCapturer(); }

    test_support::Root root;
    core::facade::Facades facades{*root.root};
    core::facade::Telemetry& telemetry = facades.telemetry();
};

// A start takes a sample at once and goes on sampling; each sample carries the capturer's own figures; a stop ends
// the sampling and keeps the last figures readable.
TEST_F(TelemetryFacade, SamplesCarryTheEnginesFiguresUntilStopped)
{
    ASSERT_NE(capturer(), nullptr);
    capturer()->onActualFpsUpdated(24);
    QSignalSpy samples(&telemetry, &core::facade::Telemetry::sampled);
    QSignalSpy engine(capturer(), &core::telemetry::TelemetryInfoCapturer::infoChanged);
    ASSERT_TRUE(telemetry.start(50));
    EXPECT_TRUE(capturer()->isCapturingActive());
    EXPECT_TRUE(telemetry.isSampling());
    ASSERT_GE(samples.count(), 1) << "one sample at once";
    // The engine reports the rate it reaches on its own as well; the sample taken at once has the one set here.
    EXPECT_EQ(samples.first().at(0).value<TelemetrySample>().outputFps, 24u);
    ASSERT_TRUE(samples.count() >= 3 || samples.wait(2000));
    ASSERT_EQ(samples.count(), engine.count());
    TelemetrySample const last = samples.last().at(0).value<TelemetrySample>();
    auto const told = engine.last().at(0).value<core::telemetry::TelemetryInfo>();
    EXPECT_EQ(last.outputFps, told.outputFps);
    EXPECT_EQ(last.cpuLoad, told.cpuLoad);
    EXPECT_EQ(last.memoryUsage, told.memoryUsage);
    EXPECT_GT(last.memoryUsage, 0u);

    telemetry.stop();
    EXPECT_FALSE(capturer()->isCapturingActive());
    EXPECT_FALSE(telemetry.isSampling());
    int const stopped = samples.count();
    EXPECT_FALSE(samples.wait(300));
    EXPECT_EQ(samples.count(), stopped);
    TelemetrySample const kept = telemetry.current();
    EXPECT_EQ(kept.outputFps, capturer()->getOutputFps());
    EXPECT_EQ(kept.memoryUsage, capturer()->getMemoryUsage());
    EXPECT_EQ(kept.cpuLoad, capturer()->getCpuLoad());
}

// Intervals the capturer cannot take: refused, nothing starts, nothing throws.
TEST_F(TelemetryFacade, IntervalsBelowAMillisecondAreRefused)
{
    for (int const interval : {0, -1, -1000}) {
        SCOPED_TRACE(interval);
        EXPECT_FALSE(telemetry.start(interval));
        EXPECT_FALSE(capturer()->isCapturingActive());
    }
}

} // namespace telemetry_facade_test
