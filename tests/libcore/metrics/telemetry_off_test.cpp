/*
 * Runs with telemetry switched off by a feature file that main puts in place before any test
 * starts. The test first checks that actions leave the store empty, then puts one entry in
 * directly and creates a collector over it. The collector has to log that metrics are disabled,
 * empty the store and ask for one later run, while the local receiver sees no request.
 */
#include "libcore/feature/feature_manager.h"
#include "libcore/metrics/action.h"
#include "libcore/metrics/action_storage.h"
#include "libcore/metrics/collector.h"
#include "libcore/metrics/storage_object.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "tests/libcore/metrics/report_receiver.h"
#include "tests/support/engine_root.h"
#include "tests/support/log_capture.h"
#include "tests/support/hidden_features_file.h"
#include "tests/support/test_main.h"

#include <json/value.h>

#include <QDateTime>
#include <QGuiApplication>

#include <gtest/gtest.h>

// A build whose machine-wide feature file switches telemetry off.
VZ_TEST_MAIN(metrics_telemetry_off)
{
    // Lives until main returns, so the file covers the whole test run.
    test_support::HiddenFeaturesFile const hidden("Disable-Telemetry");
    if (!hidden.isValid())
        return 2;
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using core::metrics::ActionStorage;
using metrics_test::ReportReceiver;

// Keeps the requested delays and drops the callbacks, so nothing scheduled through it ever runs.
class NeverElapsing : public core::metrics::ICollectorClock
{
public:
    std::int64_t elapsed() const override { return 0; }
    void restart() override {}
    void schedule(std::chrono::milliseconds delay, std::function<void()>) override { delays.push_back(delay.count()); }
    std::vector<std::int64_t> delays;
};

TEST(MetricsTelemetryOff, ActionsRecordNothingAndTheScheduleEmptiesTheStoreWithoutPosting)
{
    ASSERT_TRUE(core::feature::manager()->isTelemetryDisabled());
    {
        core::metrics::Action const invoke("VideoLiveTakeSnapshot", core::metrics::ActionTrackingType::Invoke,
                                           "common");
        core::metrics::Action const maximum("working_rtmp_servers", 3, core::metrics::ActionTrackingType::Maximum,
                                            "common");
    }
    EXPECT_EQ(ActionStorage::generateJson().size(), 0u);

    test_support::Root root;
    ReportReceiver receiver;
    // Set before the collector exists, so that a report sent by mistake would arrive at the
    // receiver.
    root.root->settings()->general()->setStatisticsHost(receiver.host());
    // Recorded before the build switched telemetry off, say.
    ActionStorage::invoke("common", "VideoLiveTakeSnapshot", QDateTime::currentDateTime());

    auto clock = std::make_unique<NeverElapsing>();
    // Taken before the move below empties clock; the delays are read through it afterwards.
    NeverElapsing* const schedule = clock.get();
    std::unique_ptr<core::metrics::Collector> collector;
    auto const records = test_support::recordsLoggedBy(
        [&] { collector = std::make_unique<core::metrics::Collector>(root.root.get(), std::move(clock)); });
    EXPECT_EQ(test_support::countText(records, "Metrics are disabled."), 1u);
    // One request of 24 * 60 * 60 * 1000 ms, a day.
    EXPECT_EQ(schedule->delays, std::vector<std::int64_t>{86400000});
    EXPECT_EQ(ActionStorage::generateJson().size(), 0u);
    // Runs the event loop, without which the receiver could not notice a post and the next check
    // would prove nothing.
    QTest::qWait(500);
    EXPECT_TRUE(receiver.requests().empty());
}

} // namespace
