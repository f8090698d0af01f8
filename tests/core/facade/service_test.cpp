// The service facade on a real engine root: the web API client's sign-in, the push service's HTML notifications
// and the daily check's "new version" reach its signals as plain values; its own version check asks a Python
// update service on 127.0.0.1 and tells each outcome under its ticket, nothing for a cancelled one.

#include "core/facade/service.h"

#include "core/facade/facades.h"
#include "libcore/misc/update_checker.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/notification/client.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/engine_root.h"
#include "tests/support/http_servers.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

VZ_USE_TEST_MAIN(gui_application);

namespace service_facade_test {

using core::facade::AccountStatus;
using core::facade::VersionCheck;

class ServiceFacade : public ::testing::Test
{
protected:
    void useUpdateService(test_support::PythonServer const& server)
    {
        root.root->settings()->general()->setUpdateHost(QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    }

    static std::string requests(test_support::PythonServer const& server)
    {
        std::ifstream log(server.folder() / "requests.log");
        std::stringstream text;
        text << log.rdbuf();
        return text.str();
    }

    test_support::Root root;
    core::facade::Facades facades{*root.root};
    core::facade::Service& service = facades.service();
};

// The account's status is the web API client's, and each change of it reaches accountStatusChanged.
TEST_F(ServiceFacade, AccountStatusFollowsTheClient)
{
    auto* const client = root.root->webClient();
    ASSERT_NE(client, nullptr);
    AccountStatus const expected =
        client->status() == core::network::web::api::Client::Authorized
            ? AccountStatus::SignedIn
            : (client->status() == core::network::web::api::Client::Authorizing ? AccountStatus::SigningIn
                                                                                : AccountStatus::SignedOut);
    EXPECT_EQ(service.accountStatus(), expected);
    QSignalSpy changes(&service, &core::facade::Service::accountStatusChanged);
    emit client->statusChanged();
    ASSERT_TRUE(changes.count() == 1 || changes.wait(5000));
    EXPECT_EQ(changes.last().at(0).value<AccountStatus>(), expected);
}

// A push of an HTML notification and the daily check's finding reach the facade's signals, values intact.
TEST_F(ServiceFacade, PushesReachTheSignals)
{
    QSignalSpy pages(&service, &core::facade::Service::htmlNotification);
    QSignalSpy versions(&service, &core::facade::Service::newVersionAvailable);
    QByteArray const data("{\"offer\":1}");
    emit root.root->notificationClient()->htmlNotification(QStringLiteral("https://example.invalid/n"), data,
                                                           QSize(320, 200));
    emit root.root->updateChecker()->newVersionAvailable(QStringLiteral("99.1.0"));
    ASSERT_TRUE(pages.count() == 1 || pages.wait(5000));
    ASSERT_TRUE(versions.count() == 1 || versions.wait(5000));
    EXPECT_EQ(pages.last().at(0).toString(), QStringLiteral("https://example.invalid/n"));
    EXPECT_EQ(pages.last().at(1).toByteArray(), data);
    EXPECT_EQ(pages.last().at(2).toSize(), QSize(320, 200));
    EXPECT_EQ(versions.last().at(0).toString(), QStringLiteral("99.1.0"));
}

// What the update service answers becomes the outcome told under the check's ticket.
TEST_F(ServiceFacade, VersionCheckTellsTheOutcome)
{
    struct Row
    {
        char const* name;
        char const* answer;
        VersionCheck::Result result;
        char const* version;
    };
    Row const rows[] = {
        {"newer", "version:999.0.0", VersionCheck::Result::Newer, "999.0.0"},
        {"older", "version:0.0.0.1", VersionCheck::Result::UpToDate, ""},
        {"server error", "error", VersionCheck::Result::Failed, ""},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        test_support::PythonServer const server("../core/facade/update_service.py", {row.answer});
        useUpdateService(server);
        QSignalSpy outcomes(&service, &core::facade::Service::versionChecked);
        int const ticket = service.checkForNewVersion();
        ASSERT_TRUE(outcomes.wait(20000));
        ASSERT_EQ(outcomes.count(), 1);
        EXPECT_EQ(outcomes.last().at(0).toInt(), ticket);
        auto const outcome = outcomes.last().at(1).value<VersionCheck>();
        EXPECT_EQ(outcome.result, row.result);
        if (row.result == VersionCheck::Result::Newer)
            EXPECT_EQ(outcome.version, QString::fromLatin1(row.version));
        EXPECT_NE(requests(server).find("/get_latestversion_mac.php"), std::string::npos);
    }
}

// Without an update host nothing is asked and the check fails at once; tickets are not reused.
TEST_F(ServiceFacade, VersionCheckWithoutHostFails)
{
    root.root->settings()->general()->setUpdateHost(QString());
    QSignalSpy outcomes(&service, &core::facade::Service::versionChecked);
    int const first = service.checkForNewVersion();
    int const second = service.checkForNewVersion();
    EXPECT_NE(first, second);
    ASSERT_TRUE(outcomes.count() == 2 || (outcomes.wait(10000) && (outcomes.count() == 2 || outcomes.wait(10000))));
    for (QList<QVariant> const& outcome : outcomes)
        EXPECT_EQ(outcome.at(1).value<VersionCheck>().result, VersionCheck::Result::Failed);
}

// A cancelled check against a service that never answers: nothing is told, and the request ends soon after, so the
// worker it held is free again; an unknown ticket is ignored.
TEST_F(ServiceFacade, CancelledVersionCheckTellsNothing)
{
    test_support::PythonServer const server("../core/facade/update_service.py", {"stall"});
    useUpdateService(server);
    QSignalSpy outcomes(&service, &core::facade::Service::versionChecked);
    int const ticket = service.checkForNewVersion();
    QElapsedTimer asked;
    asked.start();
    while (requests(server).empty() && asked.elapsed() < 10000)
        QTest::qWait(20);
    ASSERT_FALSE(requests(server).empty());
    service.cancelVersionCheck(ticket);
    service.cancelVersionCheck(ticket + 1000);
    QElapsedTimer freed;
    freed.start();
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    EXPECT_LT(freed.elapsed(), 5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(outcomes.count(), 0);
}

} // namespace service_facade_test

namespace service_facade_test {

using core::facade::AccountError;

// A root that starts signed out, its web client talking to the web API stand-in.
class ServiceFacadeAccount : public ::testing::Test
{
protected:
    static bool forgetSignIn()
    {
        web_test::forgetSignIn();
        return true;
    }

    test_support::WebApiServer server;
    bool const signedOutAtStart = forgetSignIn();
    test_support::Root root;
    core::facade::Facades facades{*root.root};
    core::facade::Service& account = facades.service();
};

// What the web client refuses now is refused at once, sends nothing and tells no outcome: the user's own requests
// while signed out, a sign-in while signed in.
TEST_F(ServiceFacadeAccount, RefusedRequestsSendNothing)
{
    core::facade::Service& signedOut = account;
    ASSERT_EQ(signedOut.accountStatus(), AccountStatus::SignedOut);
    QSignalSpy devices(&signedOut, &core::facade::Service::devicesReceived);
    EXPECT_FALSE(signedOut.requestDevices());
    EXPECT_FALSE(signedOut.signOut());

    server.answerSuccess(QStringLiteral("authorize"), QJsonObject{{"access_token", "T-1"}});
    QSignalSpy ends(&signedOut, &core::facade::Service::signInFinished);
    ASSERT_TRUE(signedOut.signIn(QStringLiteral("anna"), QStringLiteral("pw")));
    EXPECT_FALSE(signedOut.signIn(QStringLiteral("anna"), QStringLiteral("pw"))) << "one sign-in at a time";
    ASSERT_TRUE(ends.wait(10000));
    EXPECT_EQ(ends.count(), 1);
    EXPECT_EQ(ends.last().at(0).value<AccountError>(), AccountError::None);
    EXPECT_EQ(signedOut.accountLogin(), core::facade::AccountLogin::Password);
    EXPECT_EQ(signedOut.lastLoginName(), QStringLiteral("anna"));
    QCoreApplication::processEvents();
    EXPECT_EQ(devices.count(), 0);
    // The sign-in alone reached the service; after it the messaging socket may ask for its own authorization and
    // the invitation listener for its code, on their own timers.
    QStringList sent;
    for (auto const& request : server.requests())
        if (request.command() != QLatin1String("ws_authorize") &&
            request.command() != QLatin1String("get_auth_invite_qr"))
            sent.append(request.command());
    EXPECT_EQ(sent, QStringList{QStringLiteral("authorize")});
}

// The service's error words become the interface's four outcomes.
TEST_F(ServiceFacadeAccount, SignInErrorsByKind)
{
    struct Row
    {
        char const* name;
        QJsonObject rule;
        AccountError error;
    } const rows[] = {
        {"refused",
         {{"command", "authorize"}, {"result", QJsonObject{{"status", "access_denied"}}}},
         AccountError::Refused},
        {"expired",
         {{"command", "authorize"}, {"result", QJsonObject{{"status", "error_token"}}}},
         AccountError::ExpiredToken},
        {"no answer", {{"command", "authorize"}, {"reset", true}}, AccountError::NoAnswer},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        server.setScript(QJsonArray{row.rule});
        QSignalSpy ends(&account, &core::facade::Service::signInFinished);
        ASSERT_TRUE(account.signIn(QStringLiteral("anna"), QStringLiteral("pw")));
        ASSERT_TRUE(ends.wait(20000));
        EXPECT_EQ(ends.last().at(0).value<AccountError>(), row.error);
        EXPECT_FALSE(ends.last().at(1).toBool());
        EXPECT_EQ(account.accountStatus(), AccountStatus::SignedOut);
    }
}

} // namespace service_facade_test
