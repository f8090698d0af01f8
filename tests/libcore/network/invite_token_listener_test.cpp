/*
 * Drives an InviteTokenListener from sign-in to sign-out and checks which invite token ends up in
 * the mobile settings, how often the service is asked, and how long the listener waits between
 * checks. A scripted web API server answers the requests, and a delay filter records each expiry
 * or retry wait and decides how long it really lasts. Tests first set the script, then call
 * start() and signIn(), then spin the event loop until the expected state shows. The mobile
 * settings are global to the process, so the fixture empties them before each test.
 */
#include "libcore/network/invite_token_listener.h"

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/storage_location.h"
#include "libcore/network/manager.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/command_queue.h"
#include "libcore/network/web/api/login_command.h"
#include "libcore/network/web/api/logout_command.h"
#include "libcore/network/web/delay_filter.h"
#include "libcore/network/web/notification/client.h"
#include "libcore/settings/mobile_connect.h"
#include "libcore/settings/network.h"
#include "libcore/settings/settings.h"
#include "tests/libcore/network/event_loop.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/qt_messages.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace api = core::network::web::api;

using core::network::InviteTokenListener;
using test_support::WebApiServer;

using network_test::spinUntil;

namespace {

QString const kInviteCommand = QStringLiteral("get_auth_invite_qr");

// Qt::ISODate writes whole seconds, so up to a second is lost here. Together with the time a test
// itself takes, that is why the checks on remaining time allow a tolerance of 2 seconds. A
// negative argument gives a moment already past.
QString isoIn(qint64 seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODate);
}

// A signed-in web API client, a push client that never connects, and the listener over both, against the web API
// stand-in. Every expiry wait the listener arms is recorded; where a test lets them run, they do so 432,000 times
// faster (a day in 200 ms).
class InviteToken : public ::testing::Test
{
protected:
    InviteToken() : manager_(&network_)
    {
        // A sign-in or token left by another test would otherwise be picked up by start(), which
        // the tests expect to begin signed out.
        web_test::forgetSignIn();
        mobile()->setExpirationDate(QString());
        mobile()->setInviteGuid(QString());
        // The filter gets the name and length of a wait and returns the length to use instead. It
        // captures this, so it must not outlive the fixture.
        core::network::web::setDelayFilter([this](char const* what, int ms) {
            if (QByteArray(what) == "invite token retry") {
                // The length the listener asked for is recorded, not the 50 ms that may replace
                // it, so tests can compare it with kRetryMs.
                retryWaits_.push_back(ms);
                return runWaits_ ? 50 : 1 << 30;
            }
            if (QByteArray(what) != "invite token expiry")
                return 1 << 30; // the push socket stays out of these tests
            // A wait of 1 << 30 ms is about 12 days, so it never ends within a test. The division
            // is in whole numbers: 12 hours, 43,200,000 ms, become 100 ms, and a wait below 432
            // seconds becomes 0.
            expiryWaits_.push_back(ms);
            return runWaits_ ? ms / 432000 : 1 << 30;
        });
    }
    // Runs before the members are destroyed, so no wait armed during their destruction can reach a
    // filter whose vectors are gone.
    ~InviteToken() override { core::network::web::setDelayFilter({}); }

    static core::settings::MobileConnect* mobile() { return core::settings::globalSettings()->mobileConnect(); }

    // Sets the whole script, so the answer to authorize has to be in it as well, or a later
    // signIn() would find none. Calling it again changes the next answers but keeps the requests
    // counted so far, which the tests with two tokens rely on.
    void answerInvite(QString const& guid, qint64 validSeconds)
    {
        QJsonObject const data{{"expires", isoIn(validSeconds)}, {"invite_token", guid}};
        server_.setScript(QJsonArray{
            QJsonObject{
                {"command", "authorize"},
                {"result", QJsonObject{{"status", "success"}, {"data", QJsonObject{{"access_token", "TOKEN-I"}}}}}},
            QJsonObject{{"command", kInviteCommand}, {"result", QJsonObject{{"status", "success"}, {"data", data}}}},
        });
    }

    // Counts from the server's side, since the start of the test or the last restart(), so a
    // request that was only queued in the client does not count.
    size_t inviteRequests() const
    {
        size_t count = 0;
        for (auto const& request : server_.requests())
            count += request.command() == kInviteCommand ? 1 : 0;
        return count;
    }

    // Builds from the bottom up, as each object takes a raw pointer to the ones before it.
    // Settings that the listener should find at its start must be written before this call.
    void start()
    {
        client_ = std::make_unique<api::Client>(&manager_);
        push_ = std::make_unique<core::network::web::notification::Client>(client_.get());
        listener_ = std::make_unique<InviteTokenListener>(client_.get(), push_.get());
    }

    // Waits for the authorized state only. The invite request that follows may still be under way,
    // so tests go on with storedGuidIs() or a wait of their own. A failed ASSERT leaves this
    // helper, not the test that called it.
    void signIn()
    {
        ASSERT_TRUE(client_->pushCommand(new api::LoginCommand("ann@example.com", "pw")));
        ASSERT_TRUE(spinUntil([&] { return client_->status() == api::Client::Authorized; }));
    }

    void signOut()
    {
        ASSERT_TRUE(client_->pushCommand(new api::LogoutCommand(client_->accessToken())));
        // An empty queue means the logout command is done, so what the listener does on it can be
        // checked right after.
        ASSERT_TRUE(spinUntil([&] { return client_->queue()->isEmpty(); }));
    }

    // A new client and listener, nothing asked yet.
    void restart()
    {
        // Taken down in the reverse order of start(), so that the listener and the push client
        // never hold a pointer to a destroyed client.
        listener_.reset();
        push_.reset();
        client_.reset();
        web_test::forgetSignIn();
        server_.clearRequests();
        retryWaits_.clear();
        // The mobile settings and expiryWaits_ are left as they are; only the retry waits are
        // counted anew.
        runWaits_ = false;
    }

    // Waits for the queue to empty too, because the token may be stored while its command still
    // counts as running. Once this returns true, a count of requests is settled.
    bool storedGuidIs(QString const& guid)
    {
        return spinUntil([&] { return mobile()->inviteGuid() == guid && client_->queue()->isEmpty(); });
    }

    WebApiServer server_;
    // Declared before manager_, which takes its address in the constructor and must be destroyed
    // first.
    core::settings::Network network_;
    core::network::Manager manager_;
    std::vector<int> expiryWaits_;
    std::vector<int> retryWaits_;
    // Whether the expiry waits end (sped up) or stay armed for the test's whole run.
    bool runWaits_ = false;
    std::unique_ptr<api::Client> client_;
    std::unique_ptr<core::network::web::notification::Client> push_;
    // Last of the members and so the first destroyed, ahead of the push client and the API client
    // it points to.
    std::unique_ptr<InviteTokenListener> listener_;
};

TEST_F(InviteToken, ASignInAsksForOneTokenAndKeepsItWithItsExpiry)
{
    answerInvite("GUID-1", 90);
    start();
    EXPECT_EQ(inviteRequests(), 0u) << "signed out: nothing asked";
    signIn();
    ASSERT_TRUE(storedGuidIs("GUID-1"));
    EXPECT_EQ(inviteRequests(), 1u);
    EXPECT_TRUE(mobile()->isValid());
    EXPECT_NEAR(mobile()->expirationTimeSeconds(), 90, 2);
    ASSERT_EQ(expiryWaits_.size(), 1u);
    // The wait is the remaining lifetime in milliseconds: 90 seconds give about 90000, less what
    // has passed since the answer was made.
    EXPECT_NEAR(expiryWaits_[0], 90000, 2000);
}

TEST_F(InviteToken, ALongLivedTokenIsCheckedAtLeastDailyThenReplacedWhenItExpires)
{
    answerInvite("GUID-36H", 36 * 3600);
    runWaits_ = true;
    start();
    signIn();
    ASSERT_TRUE(storedGuidIs("GUID-36H"));
    ASSERT_EQ(expiryWaits_.size(), 1u);
    // 36 hours would be 129,600,000 ms. The wait is cut to the longest one allowed, so the value
    // is exact and needs no tolerance.
    EXPECT_EQ(expiryWaits_[0], InviteTokenListener::kLongestWaitMs);

    // A day has passed: 12 hours are left when the wait ends.
    mobile()->setExpirationDate(isoIn(12 * 3600));
    // The date is changed in the settings while the first wait still runs. The second wait follows
    // the new date, which shows that the listener reads the settings again when a wait ends.
    ASSERT_TRUE(spinUntil([&] { return expiryWaits_.size() == 2; }));
    EXPECT_NEAR(expiryWaits_[1], 12 * 3600 * 1000, 2000);
    // A wait that ends with the token still valid arms the next wait and asks for nothing.
    EXPECT_EQ(inviteRequests(), 1u);

    // And those 12 hours too: the token has expired when the wait ends, and a new one is asked for.
    answerInvite("GUID-NEXT", 36 * 3600);
    // The new answer is scripted before the date is moved into the past, so the request this sets
    // off cannot still get GUID-36H.
    mobile()->setExpirationDate(isoIn(-1));
    ASSERT_TRUE(storedGuidIs("GUID-NEXT"));
    EXPECT_EQ(inviteRequests(), 2u);
}

// A service that answers with no usable token is asked again after a pause, not as fast as it answers.
TEST_F(InviteToken, AnAnswerWithoutAUsableTokenIsAskedForAgainOnlyAfterAPause)
{
    struct Row
    {
        char const* what;
        char const* guid;
        qint64 validSeconds;
    };
    // The two ways for an answer to be unusable: an empty token with 90 seconds left, and a token
    // whose expiry passed 10 seconds ago.
    for (Row const& row : {Row{"no token", "", 90}, Row{"an expired token", "GUID-OLD", -10}}) {
        SCOPED_TRACE(row.what);
        restart();
        answerInvite(QString::fromLatin1(row.guid), row.validSeconds);
        start();
        signIn();
        // restart() left runWaits_ off, so the recorded retry stays armed and cannot send a second
        // request before the checks below.
        ASSERT_TRUE(spinUntil([&] { return !retryWaits_.empty() && client_->queue()->isEmpty(); }));
        EXPECT_EQ(inviteRequests(), 1u) << "asked once, then waiting";
        EXPECT_EQ(retryWaits_, std::vector<int>{InviteTokenListener::kRetryMs});
        EXPECT_FALSE(mobile()->isValid());
    }

    // The pause let run: the service's next answer is stored.
    restart();
    answerInvite(QString(), 90);
    runWaits_ = true;
    start();
    signIn();
    // A recorded retry proves that the empty answer was taken in. Only then is the script changed,
    // so GUID-LATER can only have come from a request made after a pause.
    ASSERT_TRUE(spinUntil([&] { return !retryWaits_.empty(); }));
    answerInvite("GUID-LATER", 90);
    ASSERT_TRUE(storedGuidIs("GUID-LATER"));
    EXPECT_TRUE(mobile()->isValid());
}

TEST_F(InviteToken, SigningOutEmptiesTheTokenAndSigningInAsksAgain)
{
    answerInvite("GUID-A", 3600);
    start();
    signIn();
    ASSERT_TRUE(storedGuidIs("GUID-A"));
    signOut();
    EXPECT_TRUE(mobile()->inviteGuid().isEmpty());
    EXPECT_TRUE(mobile()->expirationDate().isEmpty());
    // Emptying the token on sign-out must not itself cause a request for a new one.
    EXPECT_EQ(inviteRequests(), 1u);

    // The same client and listener go through a second sign-in, so the listener has to react to
    // each one, not just the first.
    answerInvite("GUID-B", 3600);
    signIn();
    ASSERT_TRUE(storedGuidIs("GUID-B"));
    EXPECT_EQ(inviteRequests(), 2u);
}

TEST_F(InviteToken, ResetDropsTheTokenAndAsksForANewOneOnlyWhenTold)
{
    answerInvite("GUID-R1", 3600);
    start();
    signIn();
    ASSERT_TRUE(storedGuidIs("GUID-R1"));

    listener_->resetToken(false);
    // Checked without running the event loop in between: resetToken() empties both settings before
    // it returns.
    EXPECT_TRUE(mobile()->inviteGuid().isEmpty());
    EXPECT_TRUE(mobile()->expirationDate().isEmpty());
    // Gives a request that was merely posted the chance to show up before the queue and the count
    // are checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(client_->queue()->isEmpty());
    EXPECT_EQ(inviteRequests(), 1u);

    answerInvite("GUID-R2", 3600);
    listener_->resetToken(true);
    ASSERT_TRUE(storedGuidIs("GUID-R2"));
    EXPECT_EQ(inviteRequests(), 2u);
}

TEST_F(InviteToken, AUsedTokenIsReplacedOnlyWhileSignedIn)
{
    answerInvite("GUID-U1", 3600);
    start();
    signIn();
    ASSERT_TRUE(storedGuidIs("GUID-U1"));

    // A phone used the token: the push socket reports a change of the device list.
    answerInvite("GUID-U2", 3600);
    // The signal is emitted by the test itself, as the push client never connects.
    emit push_->updateDeviceList();
    ASSERT_TRUE(storedGuidIs("GUID-U2"));
    EXPECT_EQ(inviteRequests(), 2u);

    signOut();
    // Signing out has emptied the settings, so a token is put back by hand. The same signal must
    // now drop it without asking for another.
    mobile()->setInviteGuid("GUID-LEFT");
    mobile()->setExpirationDate(isoIn(3600));
    emit push_->updateDeviceList();
    EXPECT_TRUE(mobile()->inviteGuid().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(inviteRequests(), 2u);
}

TEST_F(InviteToken, ATokenOfAnEarlierRunIsReplacedAtTheFirstSignIn)
{
    // Still valid for an hour, so it is not its expiry that gets it replaced. It is written before
    // start(), as settings kept from an earlier run would be.
    mobile()->setInviteGuid("GUID-OLD-RUN");
    mobile()->setExpirationDate(isoIn(3600));
    answerInvite("GUID-NEW-RUN", 3600);
    start();
    EXPECT_EQ(mobile()->inviteGuid(), "GUID-OLD-RUN") << "nothing changes while signed out";
    signIn();
    ASSERT_TRUE(storedGuidIs("GUID-NEW-RUN"));
}

TEST_F(InviteToken, AFailedRequestStoresNothingAndTheDebugLinesNeverHoldTheToken)
{
    server_.setScript(QJsonArray{
        QJsonObject{{"command", "authorize"},
                    {"result", QJsonObject{{"status", "success"}, {"data", QJsonObject{{"access_token", "T"}}}}}},
        QJsonObject{{"command", kInviteCommand}, {"status", 500}},
    });
    // Captures from before the listener exists, so lines written at its start are checked as well.
    test_support::QtMessages messages(QtDebugMsg);
    start();
    signIn();
    // With no token to wait for, the request count shows that the service was asked and the empty
    // queue that the failure was handled.
    ASSERT_TRUE(spinUntil([&] { return inviteRequests() == 1 && client_->queue()->isEmpty(); }));
    EXPECT_TRUE(mobile()->inviteGuid().isEmpty());

    answerInvite("GUID-SECRET-9", 3600);
    listener_->resetToken(true);
    ASSERT_TRUE(storedGuidIs("GUID-SECRET-9"));
    QStringList const lines = messages.lines().filter("[TOKEN]");
    EXPECT_FALSE(lines.isEmpty());
    // Exactly one such line over both requests, the failed one and the answered one.
    EXPECT_TRUE(lines.filter("onRequestInviteGuidCommandFinished token:").size() == 1);
    for (QString const& line : lines)
        EXPECT_FALSE(line.contains("GUID-SECRET-9")) << line.toStdString();
}

} // namespace
