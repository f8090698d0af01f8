#include "libcore/misc/update_checker.h"

#include "libcore/network/http.h"
#include "libcore/network/timeouts.h"
#include "libcore/settings/general.h"

#include "tests/libcore/misc/update_service.h"
#include "tests/support/http_servers.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using core::misc::UpdateCheckDelays;
using core::misc::UpdateChecker;
using misc_test::kLatestVersionPage;

// Runs the event loop until the condition holds or the time is up; answers the condition. The loop waits for its
// events a few milliseconds at a time, the chain's timers and replies handled as they come, and the condition (which
// reads the server's log) is looked at between the waits: processEvents() alone returns at once when nothing is
// pending, which made this a busy loop that read the log without pause.
bool spinUntil(std::function<bool()> const& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(int(std::clamp<qint64>(timeoutMs - timer.elapsed(), 0, 5)), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

void spin(int milliseconds)
{
    spinUntil([] { return false; }, milliseconds);
}

// A listener on 127.0.0.1 that counts the connections made to it and closes each at once.
class CountingListener
{
public:
    CountingListener()
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd_, 16) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            if (fd_ >= 0) {
                close(fd_);
            }
            throw std::runtime_error("cannot listen on a loopback port");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd waiting{fd_, POLLIN, 0};
                if (poll(&waiting, 1, 20) > 0) {
                    int const connection = accept(fd_, nullptr, nullptr);
                    if (connection >= 0) {
                        ++connections_;
                        close(connection);
                    }
                }
            }
        });
    }
    ~CountingListener()
    {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    CountingListener(CountingListener const&) = delete;
    CountingListener& operator=(CountingListener const&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int connections() const { return connections_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// The update service on 127.0.0.1, the general settings and the count of the requests that arrived.
class UpdateCheckerTest : public ::testing::Test
{
protected:
    void serve(std::string const& version, int status = 200)
    {
        service_ = std::make_unique<test_support::NginxServer>(
            "location = " + kLatestVersionPage + " { default_type application/json; return " + std::to_string(status) +
            " '{\"version\":\"" + version + "\"}'; }");
        general_.setUpdateHost(QString::fromStdString(service_->url("")));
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
        general_.setUpdateHost(QString());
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
    general_.setUpdateHost(QStringLiteral("http://127.0.0.1:%1").arg(silent.port()));
    {
        UpdateChecker checker(&general_, UpdateCheckDelays{10ms, 60s});
        spin(200);
        EXPECT_GT(QThreadPool::globalInstance()->activeThreadCount(), 0);
    }
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::processEvents();
    core::network::setRequestTimeouts(saved);
}

TEST_F(UpdateCheckerTest, WithoutAnUpdateHostNobodyIsContactedAndNothingIsAnError)
{
    CountingListener listener;
    // The variable that once named the update host must not bring one back.
    setenv("VEZMORA_UPDATE_SERVER", listener.url().c_str(), 1);
    ASSERT_TRUE(general_.updateHost().isEmpty());
    auto const records = test_support::recordsLoggedBy([&] {
        UpdateChecker checker(&general_, UpdateCheckDelays{10ms, 50ms});
        QSignalSpy spy(&checker, &UpdateChecker::newVersionAvailable);
        // Turning the notifications off and on again asks for a chain as well; a blank host is no host.
        general_.setNotificationAboutNewVersionEnabled(false);
        general_.setNotificationAboutNewVersionEnabled(true);
        general_.setUpdateHost(QStringLiteral("  "));
        spin(600);
        EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
        EXPECT_EQ(spy.count(), 0);
    });
    unsetenv("VEZMORA_UPDATE_SERVER");
    EXPECT_EQ(listener.connections(), 0);
    for (test_support::LogRecord const& record : records) {
        EXPECT_EQ(record.level, "INFO") << record.module << ": " << record.text;
    }

    // The same listener as the host: the check reaches it.
    general_.setUpdateHost(QString::fromStdString(listener.url()));
    UpdateChecker checker(&general_, UpdateCheckDelays{10ms, 60s});
    EXPECT_TRUE(spinUntil([&] { return listener.connections() >= 1; }, 5000));
}

TEST_F(UpdateCheckerTest, SettingAHostStartsTheChainAndClearingItEndsIt)
{
    serve("0.2.0");
    general_.setUpdateHost(QString());
    UpdateChecker checker(&general_, UpdateCheckDelays{50ms, 150ms});
    QSignalSpy spy(&checker, &UpdateChecker::newVersionAvailable);
    spin(400);
    EXPECT_EQ(requests(), 0u);

    general_.setUpdateHost(QString::fromStdString(service_->url("/")));
    ASSERT_TRUE(spinUntil([&] { return spy.count() >= 2; }, 5000));
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("0.2.0"));

    general_.setUpdateHost(QString());
    // A check already on its way may still arrive; after it, none.
    QThreadPool::globalInstance()->waitForDone(10000);
    spin(200);
    std::size_t const afterClearing = service_->accessLog(0, 3000).size();
    spin(600);
    EXPECT_EQ(requests(), afterClearing);

    // A host set again starts one chain again.
    int const signalled = spy.count();
    general_.setUpdateHost(QString::fromStdString(service_->url("")));
    ASSERT_TRUE(spinUntil([&] { return spy.count() > signalled; }, 5000));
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
