/*
 * Checks two things a request manager applies to its requests: the proxy from the network settings
 * and the time after which a silent peer is given up. The proxy tests change the settings of a
 * live manager and compare its Qt manager, or the server's access log, after the change. The
 * time-out test runs requests against a server that never answers, directly and behind an nginx
 * redirect. The time-outs are common to the whole process, so their fixture puts the former values
 * back.
 */
#include "libcore/network/manager.h"
#include "libcore/network/reply.h"
#include "libcore/network/timeouts.h"

#include "libcore/settings/network.h"
#include "tests/libcore/network/nginx_log.h"
#include "tests/support/http_servers.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

using core::network::Manager;
using core::network::Reply;
using test_support::NginxServer;
using namespace std::chrono_literals;

namespace {

QNetworkRequest request(std::string const& url)
{
    return QNetworkRequest(QUrl(QString::fromStdString(url)));
}

std::string silentUrl(test_support::SilentServer const& silent)
{
    return "http://127.0.0.1:" + std::to_string(silent.port()) + "/";
}

TEST(ManagerProxy, EachOfTheFiveValuesReachesTheQtManager)
{
    core::settings::Network network;
    Manager manager(&network);
    EXPECT_EQ(manager.settings(), &network);
    // Before any change the Qt manager has no proxy of its own and follows the application-wide
    // one.
    EXPECT_EQ(manager.qtManager()->proxy().type(), QNetworkProxy::DefaultProxy);

    // Each value changes twice. The address and port are first set while the proxy is off and then
    // changed while it is on, so a manager that took them over only when the proxy is switched
    // would fail at a later step.
    std::function<void()> const changes[] = {
        [&] { network.setAddress("127.0.0.9"); }, [&] { network.setPort(3128); },
        [&] { network.setProxyEnabled(true); },   [&] { network.setUsername("bob"); },
        [&] { network.setPassword("pw"); },       [&] { network.setAddress("127.0.0.8"); },
        [&] { network.setPort(8080); },           [&] { network.setUsername("carol"); },
        [&] { network.setPassword("other"); },    [&] { network.setProxyEnabled(false); },
    };
    int step = 0;
    for (auto const& change : changes) {
        SCOPED_TRACE(step++);
        change();
        QNetworkProxy const expected = network.qtProxy();
        // Read straight after the change with no event loop run in between, so the settings have
        // to reach the Qt manager at once.
        QNetworkProxy const applied = manager.qtManager()->proxy();
        EXPECT_EQ(applied.type(), expected.type());
        EXPECT_EQ(applied.hostName(), expected.hostName());
        EXPECT_EQ(applied.port(), expected.port());
        EXPECT_EQ(applied.user(), expected.user());
        EXPECT_EQ(applied.password(), expected.password());
    }
}

// Through tinyproxy with its credentials while the proxy is on, straight to the server once it is off.
TEST(ManagerProxy, RequestsFollowTheProxySettings)
{
    NginxServer server("");
    std::ofstream(server.root() / "x.txt") << "x";
    test_support::TinyProxy proxy("alice", "s3cret");

    core::settings::Network network;
    Manager manager(&network);
    // Makes a fresh request each time, so it goes by the settings in force at the call. If the
    // wait fails, the code and body are still returned and the caller's checks fail too.
    auto fetch = [&] {
        std::unique_ptr<Reply> reply(manager.get(request(server.url("/x.txt"))));
        QSignalSpy finished(reply.get(), &Reply::finished);
        EXPECT_TRUE(finished.wait(5000));
        return std::make_pair(reply->httpCode(), reply->loadedData());
    };

    network.setAddress("127.0.0.1");
    network.setPort(static_cast<unsigned>(proxy.port()));
    network.setUsername("alice");
    network.setPassword("s3cret");
    // Switched on last, when the address, port and credentials are complete.
    network.setProxyEnabled(true);
    auto const viaProxy = fetch();
    EXPECT_EQ(viaProxy.first, 200) << proxy.log();
    EXPECT_EQ(viaProxy.second, QByteArray("x"));

    network.setProxyEnabled(false);
    auto const direct = fetch();
    EXPECT_EQ(direct.first, 200);

    auto const log = server.accessLog(2);
    ASSERT_EQ(log.size(), 2u);
    // A proxy adds a Via header to what it passes on, so the server's log tells the two ways
    // apart. The entries stand in the order of the requests: the proxied one first, then the
    // direct one.
    EXPECT_FALSE(http_test::absentInLog(log[0].via)) << "the first request did not pass the proxy";
    EXPECT_TRUE(http_test::absentInLog(log[1].via))
        << "the second request still went through the proxy: " << log[1].via;
}

class ManagerTimeout : public ::testing::Test
{
protected:
    // Restored in TearDown(), which also runs after a failed ASSERT, so short stall times do not
    // carry over to other tests.
    void SetUp() override { saved_ = core::network::requestTimeouts(); }
    void TearDown() override { core::network::setRequestTimeouts(saved_); }

private:
    core::network::RequestTimeouts saved_;
};

// A peer that never answers ends the request after the stall time, whether the request reached it directly or by
// a redirect, and a time-out the caller chose wins over the common one.
TEST_F(ManagerTimeout, AStalledRequestFailsWithinTheStallTime)
{
    test_support::SilentServer silent;
    NginxServer server("location = /slow { return 302 " + silentUrl(silent) + "; }");
    core::settings::Network network;
    Manager manager(&network);

    // In the first three rows the common stall time of 400 ms has to end the request. In the last
    // one it is 60 seconds, so only the request's own 400 ms can do it in time.
    struct Case
    {
        char const* name;
        std::chrono::milliseconds commonStall;
        int requestTimeoutMs;
        std::string url;
        bool bypassManager; // only the Reply's own redirect can set the time-out then
    } const cases[] = {
        {"direct", 400ms, 0, silentUrl(silent), false},
        {"after a redirect", 400ms, 0, server.url("/slow"), false},
        {"after a redirect of a Qt reply", 400ms, 0, server.url("/slow"), true},
        {"the caller's own", 60000ms, 400, silentUrl(silent), false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the request is made, so that it starts under this row's values.
        core::network::setRequestTimeouts({5000ms, c.commonStall});
        QNetworkRequest r = request(c.url);
        // With 0 the request carries no time-out of its own and the common one applies.
        if (c.requestTimeoutMs > 0)
            r.setTransferTimeout(c.requestTimeoutMs);
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<Reply> reply(c.bypassManager ? new Reply(manager.qtManager()->get(r)) : manager.get(r));
        QSignalSpy finished(reply.get(), &Reply::finished);
        ASSERT_TRUE(finished.wait(4000)) << "the request did not time out";
        EXPECT_LT(clock.elapsed(), 3000);
        // The lower bound shows that the request really waited and did not fail at once, for
        // instance on a refused connection. It is 100 ms below the 400 to leave room for timers
        // that fire early.
        EXPECT_GE(clock.elapsed(), 300);
        EXPECT_TRUE(reply->isFailed());
        // Qt ends a request whose transfer time-out has run out by cancelling it, so a cancelled
        // operation counts as a time-out here.
        EXPECT_TRUE(reply->error() == QNetworkReply::OperationCanceledError ||
                    reply->error() == QNetworkReply::TimeoutError)
            << reply->error();
        // No final answer came. Behind a redirect, too, the 302 that did arrive must not be
        // reported as the result.
        EXPECT_EQ(reply->httpCode(), -1);
    }
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
