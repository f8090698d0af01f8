/*
 * Drives the metrics collector with a clock moved by hand and a local HTTP receiver, and reads the
 * reports it posts. A new collector looks up the stored running time: with none it reports at
 * once, otherwise it schedules a check for when a day is full. A check posts the report, empties
 * the recorded actions, restarts the clock and schedules the next one. The later tests take the
 * post itself and the list of virtual camera clients on their own. The store and the engine root
 * are shared state, so each fixture clears the stored metrics before a collector or client list is
 * made.
 */
#include "libcore/metrics/collector.h"

#include "libcore/metrics/action.h"
#include "libcore/metrics/action_storage.h"
#include "libcore/metrics/storage_object.h"
#include "libcore/metrics/video_driver_stats.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "tests/libcore/metrics/report_receiver.h"
#include "tests/support/engine_root.h"
#include "tests/support/test_main.h"

#include <json/reader.h>
#include <json/value.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

VZ_TEST_MAIN(metrics_collector)
{
    // An offset with a '+' in the report's time-zone name, which a form decoder would turn into a blank.
    qputenv("TZ", "Asia/Kolkata");
    // The zone has to be set before this, so that nothing asks for it earlier. A GUI application
    // is needed because the report describes the monitors, which are compared with
    // QGuiApplication::screens().
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using core::metrics::ActionStorage;
using core::metrics::Collector;
using core::metrics::StorageObject;
using metrics_test::ReportReceiver;

// 24 x 60 x 60 x 1000.
constexpr std::int64_t kDayMs = 86400000;
constexpr std::int64_t kHourMs = 3600000;

// Running time the test moves by hand; the scheduled check fires when the test says so.
struct ClockState
{
    std::int64_t elapsed = 0;
    // The delay of every check asked for, in order; the last one belongs to the check now waiting.
    std::vector<std::int64_t> delays;
    // The check most recently scheduled. It stays empty until a collector is made and runs only
    // when a test calls it.
    std::function<void()> pending;
};

// The collector owns its clock, but the state is shared with the fixture. A test can therefore
// move the time while the collector runs and read the state after the collector is gone.
class TestClock : public core::metrics::ICollectorClock
{
public:
    explicit TestClock(std::shared_ptr<ClockState> state) : m_state(std::move(state)) {}
    std::int64_t elapsed() const override { return m_state->elapsed; }
    void restart() override { m_state->elapsed = 0; }
    void schedule(std::chrono::milliseconds delay, std::function<void()> check) override
    {
        m_state->delays.push_back(delay.count());
        // Kept and not run: a check schedules its successor, so running it from here would never
        // come to an end.
        m_state->pending = std::move(check);
    }

private:
    std::shared_ptr<ClockState> m_state;
};

Json::Value parse(QByteArray const& text)
{
    Json::Value value;
    Json::Reader reader;
    // A text that does not parse fails the test and is printed, but the caller goes on with
    // whatever value there is.
    EXPECT_TRUE(reader.parse(text.toStdString(), value)) << text.constData();
    return value;
}

QString currentTimeZone()
{
    // The offset form of the standard time, such as UTC+05:30, so the switch to daylight saving
    // time does not look like a change of zone.
    return QTimeZone::systemTimeZone().displayName(QTimeZone::StandardTime, QTimeZone::OffsetName);
}

class MetricsCollector : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Takes the stored running time away as well, not only the actions, so a collector made
        // next behaves as on a first run.
        StorageObject::metricsObject().deleteFromStorage();
        // Given with a slash at the end, while the direct post further down gives the host without
        // one. Both must arrive at /stats_mac.php.
        root.root->settings()->general()->setStatisticsHost(receiver.host() + "/");
    }
    void TearDown() override { root.root->settings()->general()->setStatisticsHost(QString()); }

    std::unique_ptr<Collector> makeCollector()
    {
        // The collector gets a plain pointer to the root. The tests hold it in a local variable,
        // so it is gone before the fixture destroys the root.
        return std::make_unique<Collector>(root.root.get(), std::make_unique<TestClock>(clock));
    }

    test_support::Root root;
    ReportReceiver receiver;
    std::shared_ptr<ClockState> clock = std::make_shared<ClockState>();
};

TEST_F(MetricsCollector, AFirstRunPostsTheReportAtOnceWithSortedMembersAndEmptiesTheStore)
{
    // Has to be recorded before the collector is made, because a first run builds its report
    // during construction.
    ActionStorage::invoke("common", "VideoLiveTakeSnapshot", QDateTime::currentDateTime());
    auto collector = makeCollector();
    EXPECT_EQ(clock->delays, std::vector<std::int64_t>{kDayMs});
    EXPECT_EQ(StorageObject::metricsObject().getValue("elapsed_time").toInt(), 0);
    // The store is emptied before the request has been waited for, so the actions are not held
    // back for a retry.
    EXPECT_EQ(ActionStorage::generateJson().size(), 0u) << "what was reported is gone from the store";

    ASSERT_TRUE(receiver.waitFor(1));
    auto const& request = receiver.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/stats_mac.php");
    EXPECT_EQ(request.contentType, "application/x-www-form-urlencoded");
    QByteArray const text = request.report();
    Json::Value const report = parse(text);

    EXPECT_EQ(report.getMemberNames(),
              (std::vector<std::string>{"application", "hardware", "metricsVersion", "timeZone"}));
    // The styled writer: one member a line, in name order.
    EXPECT_LT(text.indexOf("\"application\""), text.indexOf("\"hardware\""));
    EXPECT_LT(text.indexOf("\"hardware\""), text.indexOf("\"metricsVersion\""));
    EXPECT_TRUE(text.contains("\"metricsVersion\" : \"2.0\",\n")) << text.constData();
    EXPECT_EQ(report["metricsVersion"].asString(), "2.0");
    EXPECT_EQ(QString::fromStdString(report["timeZone"].asString()), currentTimeZone());
    // The literal guards the '+': a form decoder that met it unescaped would deliver "UTC 05:30".
    // The comparison above alone would not show that the test's own zone is in force.
    EXPECT_EQ(report["timeZone"].asString(), "UTC+05:30");

    Json::Value const& hardware = report["hardware"];
    EXPECT_EQ(hardware.getMemberNames(),
              (std::vector<std::string>{"isRdp", "monitorCount", "openGLVersion", "osVersion", "primaryMonitor",
                                        "primaryMonitorSize"}));
    EXPECT_FALSE(hardware["isRdp"].asBool());
    // Either the word none or major and minor version alone, such as 4.1, without any vendor text.
    EXPECT_TRUE(QRegularExpression("^(none|\\d+\\.\\d+)$")
                    .match(QString::fromStdString(hardware["openGLVersion"].asString()))
                    .hasMatch());
    EXPECT_FALSE(hardware["osVersion"].asString().empty());
    EXPECT_EQ(hardware["monitorCount"].asInt(), QGuiApplication::screens().size());
    ASSERT_EQ(hardware["primaryMonitorSize"].size(), 2u);
    EXPECT_GT(hardware["primaryMonitorSize"][0].asInt(), 0);
    EXPECT_TRUE(hardware["primaryMonitor"]["dpi"]["logical"]["x"].isDouble());
    EXPECT_TRUE(hardware["primaryMonitor"]["dpi"]["physical"]["y"].isDouble());

    Json::Value const& application = report["application"];
    EXPECT_EQ(application.getMemberNames(), (std::vector<std::string>{"actions", "appName", "appVersion",
                                                                      "clientApplications", "uid", "videoBoxCount"}));
    EXPECT_EQ(application["actions"]["invokes"]["common"]["VideoLiveTakeSnapshot"].size(), 1u);
    // The identifier is 32 hexadecimal digits in lower case, without dashes.
    EXPECT_TRUE(
        QRegularExpression("^[0-9a-f]{32}$").match(QString::fromStdString(application["uid"].asString())).hasMatch());
    EXPECT_EQ(application["appVersion"].asString(), VZ_VERSION_STRING);
    EXPECT_GT(application["videoBoxCount"].asInt(), 0) << "the scenes of a first start";
    EXPECT_TRUE(application["clientApplications"].isArray());
    // The list is present though empty, as no application has opened the camera.
    EXPECT_EQ(application["clientApplications"].size(), 0u);

    // The next report comes after a day of running time, and holds no action when none was recorded.
    ASSERT_TRUE(clock->pending);
    // The hand-moved clock still stands at 0: the check reports when it fires and does not ask
    // again whether a day has passed.
    clock->pending();
    ASSERT_TRUE(receiver.waitFor(2));
    Json::Value const next = parse(receiver.requests()[1].report());
    // Without actions the member is an empty object, neither null nor missing.
    EXPECT_TRUE(next["application"]["actions"].isObject());
    EXPECT_EQ(next["application"]["actions"].size(), 0u);
    EXPECT_EQ(next["application"]["uid"], application["uid"]) << "one identifier for the installation";
    EXPECT_EQ(clock->delays.back(), kDayMs);
}

struct ScheduleCase
{
    std::int64_t stored;
    // The delay the collector must ask for when it is made.
    std::int64_t firstCheck;
};

TEST_F(MetricsCollector, ALaterRunChecksWhenTheDayOfRunningTimeIsFullButNotSoonerThanASecond)
{
    // The delay is the day less the stored time, held between one second and one day. 10 h stored
    // leaves 14 h; 400 ms left are raised to 1000; 30 h stored would give -6 h and becomes 1000;
    // -1 h would give 25 h and is cut to 24.
    std::vector<ScheduleCase> const cases = {
        {10 * kHourMs, 14 * kHourMs},
        {0, kDayMs},
        {kDayMs - 1001, 1001},
        {kDayMs - 1000, 1000},
        {kDayMs - 400, 1000},
        {30 * kHourMs, 1000},
        // A damaged store's negative count waits a day at most.
        {-kHourMs, kDayMs},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.stored);
        // The clock state is shared by the cases, so the delays of the one before must go.
        clock->delays.clear();
        // A stored count, even 0, marks a later run; only a missing one brings the report at once.
        // The conversion to int is in range, as the largest case of 30 h is 108000000.
        StorageObject::metricsObject().setValue("elapsed_time", int(c.stored));
        ActionStorage::invoke("common", "kept", QDateTime::currentDateTime());
        auto collector = makeCollector();
        EXPECT_EQ(clock->delays, std::vector<std::int64_t>{c.firstCheck});
        EXPECT_EQ(ActionStorage::generateJson()["invokes"]["common"]["kept"].size(), 1u) << "no report yet";

        // The running time of this run is added to what the store held.
        clock->elapsed = 5000;
        // The running time is written back when the collector is destroyed, so it can only be read
        // after this.
        collector.reset();
        EXPECT_EQ(StorageObject::metricsObject().getValue("elapsed_time").toLongLong(), c.stored + 5000);
        // Each case records "kept" once and expects one entry, so it must not carry over.
        ActionStorage::deleteMetricsData();
    }
    // Asked once for all cases: none of the collectors so far was allowed to report.
    EXPECT_TRUE(receiver.requests().empty());

    // The check itself reports and counts the day afresh.
    StorageObject::metricsObject().setValue("elapsed_time", int(23 * kHourMs));
    auto collector = makeCollector();
    clock->elapsed = kHourMs;
    clock->pending();
    // Both halves of the count start again, the stored one here and the running clock below. If
    // either were left, the hours would be counted twice.
    EXPECT_EQ(StorageObject::metricsObject().getValue("elapsed_time").toInt(), 0);
    EXPECT_EQ(clock->elapsed, 0);
    EXPECT_EQ(clock->delays.back(), kDayMs);
    EXPECT_TRUE(receiver.waitFor(1));
}

TEST_F(MetricsCollector, ATimeZoneChangeDropsTheNextReportButNotTheOneAfter)
{
    // Makes this a later run. Without a stored count the collector would report during
    // construction and upset the order of the checks.
    StorageObject::metricsObject().setValue("elapsed_time", 0);
    StorageObject::metricsObject().setValue("time_zone", "UTC+09:00");
    auto collector = makeCollector();

    ActionStorage::invoke("common", "beforeTheChange", QDateTime::currentDateTime());
    // The first check finds +09:00 stored while the system is at +05:30. It stores the new zone
    // and drops its report.
    clock->pending();
    EXPECT_EQ(StorageObject::metricsObject().getValue("time_zone").toString(), currentTimeZone());
    EXPECT_EQ(ActionStorage::generateJson().size(), 0u) << "the dropped report's actions are gone too";

    ActionStorage::invoke("common", "afterTheChange", QDateTime::currentDateTime());
    // The stored zone now agrees with the system's, so this check posts.
    clock->pending();
    ASSERT_TRUE(receiver.waitFor(1));
    // Had the dropped report been posted, it would have come first.
    Json::Value const report = parse(receiver.requests()[0].report());
    Json::Value const& common = report["application"]["actions"]["invokes"]["common"];
    EXPECT_TRUE(common.isMember("afterTheChange"));
    EXPECT_FALSE(common.isMember("beforeTheChange"));
    // Leaves time for a wrongly posted second report to arrive before the count is taken.
    QTest::qWait(200);
    EXPECT_EQ(receiver.requests().size(), 1u);
}

// The engine root takes libcurl and the proxy settings down right after the collector: a post must not outlive it.
TEST_F(MetricsCollector, APostStillUnderWayWhenTheCollectorGoesIsEndedBeforeItHasGone)
{
    QTcpServer silent;
    // Port 0 lets the system pick a free port, which is read back for the host below.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QTcpSocket* request = nullptr;
    // The socket belongs to the server object, so the pointer stays usable until the test ends.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { request = silent.nextPendingConnection(); });
    // Replaces the receiver set in SetUp, and must do so before the collector is made, since its
    // first run posts at once.
    root.root->settings()->general()->setStatisticsHost(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));

    auto collector = makeCollector();
    // Bytes on the socket show that the request was sent and is waiting for its answer, which is
    // the moment the collector has to be destroyed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return request && request->bytesAvailable() > 0; }, 20000))
        << "the first run's report is under way";
    collector.reset();
    // Left alone, the post would wait a minute for an answer that never comes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return request->state() == QAbstractSocket::UnconnectedState; }, 20000));
}

TEST_F(MetricsCollector, WithoutAStatisticsHostNothingIsPostedAndTheStoreIsStillEmptied)
{
    root.root->settings()->general()->setStatisticsHost(QString());
    ActionStorage::invoke("common", "VideoLiveTakeSnapshot", QDateTime::currentDateTime());
    auto collector = makeCollector();
    // The emptying does not depend on a post, so without a host the actions do not pile up.
    EXPECT_EQ(ActionStorage::generateJson().size(), 0u);
    QTest::qWait(300);
    EXPECT_TRUE(receiver.requests().empty());
}

TEST(MetricsReportPost, TheReportTravelsAsOneFormFieldAndComesBackUnchanged)
{
    ReportReceiver receiver;
    // Holds what a form treats specially: '&' and '=' would split the field, '+' would turn into a
    // blank, '%' would start an escape, and the umlaut needs more than one byte.
    QString const report = QStringLiteral("{\n   \"timeZone\" : \"UTC+01:00\",\n   \"name\" : \"a&b=c 100% ü\"\n}\n");
    QString const host = receiver.host();
    std::atomic<bool> posted{false};
    // The post waits for its answer, and the answer is sent by this thread's event loop. Posting
    // from this thread would block the very loop it waits for.
    std::thread poster([&] {
        core::metrics::sendDataToServer(report, host);
        posted = true;
    });
    // The answer goes out from this thread's event loop.
    bool const received = receiver.waitFor(1) && QTest::qWaitFor([&] { return bool(posted); }, 20000);
    // Joined before the ASSERT, because leaving the test with a thread still joinable would end
    // the program.
    poster.join();
    ASSERT_TRUE(received);
    EXPECT_EQ(receiver.requests()[0].path, "/stats_mac.php");
    EXPECT_EQ(QString::fromUtf8(receiver.requests()[0].report()), report);

    // A host nobody answers on ends the post quietly.
    core::metrics::sendDataToServer(report, QStringLiteral("http://127.0.0.1:1"));
}

// Applications that open the virtual camera, played by the test's driver.
class MetricsClientApplications : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StorageObject::metricsObject().deleteFromStorage();
        // The program's own process is never its camera's client: a child plays the application.
        child.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        ASSERT_TRUE(child.waitForStarted());
        pid = int(child.processId());
    }
    void TearDown() override
    {
        child.kill();
        // Waits until the killed child has ended, so that the QProcess is not destroyed while it
        // runs.
        child.waitForFinished();
    }

    void setClients(std::vector<int> pids)
    {
        // The spy must exist before the driver is changed, or the signal could pass unseen.
        QSignalSpy changes(root.root.get(), &core::Core::clientsChanged);
        root.driver->setClients(std::move(pids));
        // Waiting for the signal means the new clients are known to the root when this returns. An
        // ASSERT leaves only this function, so the tests wrap the call in ASSERT_NO_FATAL_FAILURE
        // to stop as well.
        ASSERT_TRUE(changes.wait(20000));
    }

    // Not a plain read: each call makes a report, after which the list starts anew with the
    // clients connected at that moment.
    QStringList reported(core::metrics::VideoDriverStats& stats)
    {
        Json::Value report(Json::objectValue);
        stats.generate(report);
        QStringList names;
        for (auto const& name : report["clientApplications"])
            names << QString::fromStdString(name.asString());
        return names;
    }

    test_support::Root root;
    QProcess child;
    int pid = 0;
    QString const self = QStringLiteral("sleep");
    // A process number chosen to belong to no running process, yet still within an int.
    int const unknownPid = 2147483000;
};

TEST_F(MetricsClientApplications, ClientsAreNamedListedOnceAndTimedPerConnection)
{
    core::metrics::VideoDriverStats stats(root.root.get());
    // The same two clients connect twice, to tell the list, which names each once, from the
    // durations, which are kept for each connection.
    for (int round = 0; round < 2; ++round) {
        ASSERT_NO_FATAL_FAILURE(setClients({pid, unknownPid}));
        EXPECT_EQ(stats.driverClients(), (QStringList{self, "Unknown process"}));
        // Has to exceed a second, because shorter durations are not stored.
        QTest::qWait(1100);
        ASSERT_NO_FATAL_FAILURE(setClients({}));
    }
    EXPECT_EQ(reported(stats), (QStringList{self, "Unknown process"}));
    Json::Value const durations = ActionStorage::generateJson()["duration"]["clientApplications"];
    EXPECT_EQ(durations[self.toStdString()].size(), 2u) << durations.toStyledString();
    EXPECT_EQ(durations["Unknown process"].size(), 2u);

    // After a report the list starts with the clients still connected.
    ASSERT_NO_FATAL_FAILURE(setClients({unknownPid}));
    // The report above was made with nobody connected and emptied the list, so only the client
    // that has come since is named.
    EXPECT_EQ(reported(stats), QStringList{"Unknown process"});
    // Named again without a new connection, because it was still connected when the previous
    // report was made.
    EXPECT_EQ(reported(stats), QStringList{"Unknown process"});
    ASSERT_NO_FATAL_FAILURE(setClients({}));
    // The client has left, but it was connected at the start of this period and is reported one
    // last time; the next list is empty.
    EXPECT_EQ(reported(stats), QStringList{"Unknown process"});
    EXPECT_EQ(reported(stats), QStringList{});
}

TEST_F(MetricsClientApplications, TheListSeenSurvivesTheCollectorAndRunningActionsEndWithIt)
{
    // Connected before the statistics object exists, so it must be picked up on construction
    // without a change signal.
    ASSERT_NO_FATAL_FAILURE(setClients({unknownPid}));
    {
        core::metrics::VideoDriverStats stats(root.root.get());
        // Adding a second client must not restart the timing of the first, which ends up with a
        // single duration.
        ASSERT_NO_FATAL_FAILURE(setClients({unknownPid, pid}));
        QTest::qWait(1100);
    }
    // Read after the block, since the running actions are ended by the destruction of the
    // statistics object.
    EXPECT_EQ(StorageObject::metricsObject().getValue("all_used_clients").toStringList(),
              (QStringList{"Unknown process", self}));
    Json::Value const durations = ActionStorage::generateJson()["duration"]["clientApplications"];
    EXPECT_EQ(durations["Unknown process"].size(), 1u);
    EXPECT_EQ(durations[self.toStdString()].size(), 1u);

    core::metrics::VideoDriverStats next(root.root.get());
    // Both names are stored and both clients are still connected, yet each is listed once.
    EXPECT_EQ(reported(next), (QStringList{"Unknown process", self}));
}

TEST(MetricsClientNames, AProcessNotInTheListIsAnUnknownProcess)
{
    std::vector<std::pair<std::uint64_t, QString>> const processes = {{7, "obs"}, {0x100000009ull, "zoom"}, {12, ""}};
    // The process numbers are compared by their low 32 bits: 0x100000009 ends in 9 and so names
    // client 9 as zoom. Process 12 is in the list with an empty name and keeps it; only 8, which
    // is not listed, becomes unknown. The repeated 7 gives two entries, so duplicates are not
    // removed at this step.
    EXPECT_EQ(core::metrics::VideoDriverStats::clientNames({7, 9, 12, 8, 7}, processes),
              (QStringList{"obs", "zoom", "", "Unknown process", "obs"}));
}

} // namespace
