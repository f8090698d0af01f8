#include "libcore/misc/update_checker.h"

#include "libcore/network/http.h"
#include "libcore/network/timeouts.h"
#include "libcore/settings/general.h"

#include "tests/libcore/misc/update_service.h"
#include "tests/support/http_servers.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace std::chrono_literals;
using core::misc::UpdateCheckDelays;
using core::misc::UpdateChecker;
using misc_test::kLatestVersionPage;

// Runs the event loop until the condition holds or the time is up; answers the condition.
bool spinUntil(std::function<bool()> const& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

void spin(int milliseconds)
{
    spinUntil([] { return false; }, milliseconds);
}

// The update service on 127.0.0.1, the general settings and the count of the requests that arrived.
class UpdateCheckerTest : public ::testing::Test
{
protected:
    void serve(std::string const& version, int status = 200)
    {
        service_ = std::make_unique<test_support::NginxServer>(
            "location = " + kLatestVersionPage + " { default_type application/json; return " + std::to_string(status) +
            " '{\"version\":\"" + version + "\"}'; }");
        setenv("VEZMORA_UPDATE_SERVER", service_->url("").c_str(), 1);
    }

    std::size_t requests() const { return service_->accessLog(0, 0).size(); }
    // The chain's timers need the event loop while the requests are awaited.
    bool requestsReach(std::size_t count, int timeoutMs) const
    {
        return spinUntil([&] { return requests() >= count; }, timeoutMs);
    }

    void TearDown() override
    {
        // Checks still on the pool finish before their server goes.
        QThreadPool::globalInstance()->waitForDone(10000);
        QCoreApplication::processEvents();
        general_.setNotificationAboutNewVersionEnabled(true);
    }

    core::settings::General general_;
    std::unique_ptr<test_support::NginxServer> service_;
};

TEST_F(UpdateCheckerTest, TheFirstCheckComesOneSecondAfterConstruction)
{
    serve("0.2.0");
    ASSERT_TRUE(general_.isNotificationAboutNewVersionEnabled());
    UpdateChecker checker(&general_);
    QSignalSpy spy(&checker, &UpdateChecker::newVersionAvailable);
    QElapsedTimer sinceConstruction;
    sinceConstruction.start();

    spin(700);
    EXPECT_EQ(requests(), 0u);
    ASSERT_TRUE(spinUntil([&] { return spy.count() == 1; }, 5000));
    EXPECT_GE(sinceConstruction.elapsed(), 950);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("0.2.0"));
    // nginx logs a request only after it has sent the answer.
    ASSERT_TRUE(requestsReach(1, 3000));
    EXPECT_EQ(requests(), 1u);
}

TEST_F(UpdateCheckerTest, TheChainRepeatsAfterEveryCheck)
{
    serve("0.1.0.2");
    UpdateChecker checker(&general_, UpdateCheckDelays{50ms, 200ms});
    QSignalSpy spy(&checker, &UpdateChecker::newVersionAvailable);

    ASSERT_TRUE(spinUntil([&] { return spy.count() >= 3; }, 5000)) << spy.count();
    for (int i = 0; i < spy.count(); ++i) {
        EXPECT_EQ(spy.at(i).at(0).toString(), QStringLiteral("0.1.0.2"));
    }
    EXPECT_GE(requests(), 3u);
}

TEST_F(UpdateCheckerTest, TurningTheSettingOffAndOnAgainKeepsOneChain)
{
    serve("0.2.0");
    // A long repeat: every request seen within the test comes from the first check of some chain.
    UpdateChecker checker(&general_, UpdateCheckDelays{50ms, 60s});
    QSignalSpy spy(&checker, &UpdateChecker::newVersionAvailable);

    // Before the first check and after it.
    for (int round = 0; round < 2; ++round) {
        for (int toggle = 0; toggle < 2; ++toggle) {
            general_.setNotificationAboutNewVersionEnabled(false);
            general_.setNotificationAboutNewVersionEnabled(true);
        }
        ASSERT_TRUE(spinUntil([&] { return spy.count() >= 1; }, 5000));
        ASSERT_TRUE(requestsReach(1, 3000));
        spin(600);
        EXPECT_EQ(requests(), 1u) << "round " << round;
        EXPECT_EQ(spy.count(), 1) << "round " << round;
    }
}

TEST_F(UpdateCheckerTest, WithTheSettingOffTheChainStartsWhenItIsTurnedOn)
{
    serve("0.2.0");
    general_.setNotificationAboutNewVersionEnabled(false);
    UpdateChecker checker(&general_, UpdateCheckDelays{50ms, 60s});
    QSignalSpy spy(&checker, &UpdateChecker::newVersionAvailable);

    spin(400);
    EXPECT_EQ(requests(), 0u);

    general_.setNotificationAboutNewVersionEnabled(true);
    ASSERT_TRUE(spinUntil([&] { return spy.count() == 1; }, 5000));
    ASSERT_TRUE(requestsReach(1, 3000));
    spin(100);
    EXPECT_EQ(requests(), 1u);
}

TEST_F(UpdateCheckerTest, ChecksGoOnWhileTheSettingIsOffButTheirResultsAreHeldBack)
{
    serve("0.2.0");
    UpdateChecker checker(&general_, UpdateCheckDelays{50ms, 150ms});
    QSignalSpy spy(&checker, &UpdateChecker::newVersionAvailable);
    ASSERT_TRUE(spinUntil([&] { return spy.count() == 1; }, 5000));

    general_.setNotificationAboutNewVersionEnabled(false);
    std::size_t const before = requests();
    ASSERT_TRUE(requestsReach(before + 2, 5000));
    spin(100);
    EXPECT_EQ(spy.count(), 1);

    // The chain that kept running reports again; no second chain joins it.
    general_.setNotificationAboutNewVersionEnabled(true);
    ASSERT_TRUE(spinUntil([&] { return spy.count() >= 2; }, 5000));
    std::size_t const atResume = requests();
    spin(500);
    // One chain every 150 ms makes at most four requests in this time, two chains twice as many.
    EXPECT_LE(requests() - atResume, 5u);
}

TEST_F(UpdateCheckerTest, NoSignalForTheSameVersionOrAFailedAnswer)
{
    struct Case
    {
        char const* version;
        int status;
    } const cases[] = {{"0.1.0.1", 200}, {"9.9.9", 404}};
    for (Case const& c : cases) {
        serve(c.version, c.status);
        UpdateChecker checker(&general_, UpdateCheckDelays{20ms, 100ms});
        QSignalSpy spy(&checker, &UpdateChecker::newVersionAvailable);
        ASSERT_TRUE(requestsReach(3, 5000)) << c.version;
        spin(50);
        EXPECT_EQ(spy.count(), 0) << c.version;
        QThreadPool::globalInstance()->waitForDone(10000);
    }
}

TEST_F(UpdateCheckerTest, ACheckStillRunningWhenTheCheckerGoesIsDropped)
{
    core::network::RequestTimeouts const saved = core::network::requestTimeouts();
    core::network::setRequestTimeouts({1000ms, 1000ms});
    test_support::SilentServer silent;
    setenv("VEZMORA_UPDATE_SERVER", ("http://127.0.0.1:" + std::to_string(silent.port())).c_str(), 1);
    {
        UpdateChecker checker(&general_, UpdateCheckDelays{10ms, 60s});
        spin(200);
        EXPECT_GT(QThreadPool::globalInstance()->activeThreadCount(), 0);
    }
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::processEvents();
    core::network::setRequestTimeouts(saved);
}

TEST_F(UpdateCheckerTest, RefusesToRunWithoutSettingsOrWithImpossibleDelays)
{
    EXPECT_THROW(UpdateChecker(nullptr), std::invalid_argument);
    UpdateCheckDelays const bad[] = {{-1ms, 1s}, {1s, -1ms}, {1s, std::chrono::hours(24 * 30)}};
    for (UpdateCheckDelays const& delays : bad) {
        EXPECT_THROW(UpdateChecker(&general_, delays), std::invalid_argument);
    }
}

} // namespace

VZ_TEST_MAIN(update_checker_test)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (core::network::init() != 0) {
        return 1;
    }
    int const result = RUN_ALL_TESTS();
    QThreadPool::globalInstance()->waitForDone(10000);
    core::network::deinit();
    return result;
}
