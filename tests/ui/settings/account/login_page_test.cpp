// The sign-in page against the web API stand-in: when Login may be pressed and what Return does, each way a sign-in
// can end and the text it shows, the browser sign-in through a social service with the push service's message,
// and that the password reaches nothing but the request.

#include "libcore/misc/urls.h"
#include "tests/support/captured_streams.h"
#include "tests/support/pictures.h"
#include "tests/ui/settings/account/account_pages_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <unistd.h>

namespace account_pages_test {

using AccountLoginPage = AccountPages;

QString const kIncorrect =
    QStringLiteral("The login or password you entered is incorrect. Passwords are case-sensitive.");
QString const kNoServer = QStringLiteral("Cannot reach server.\nPlease check your internet connection.");
QString const kExpired = QStringLiteral("Login session has expired. \nPlease re-login.");

// Login is enabled only with both texts present, taken as typed (spaces count).
TEST_F(AccountLoginPage, LoginNeedsBothTextsAsTyped)
{
    struct Row
    {
        char const* name;
        char const* password;
        bool enabled;
    } const rows[] = {
        {"", "", false}, {"anna", "", false}, {"", "pw", false}, {" ", " ", true}, {"anna", "pw", true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.name) + "/" + row.password);
        userName()->clear();
        password()->clear();
        type(userName(), QString::fromLatin1(row.name));
        type(password(), QString::fromLatin1(row.password));
        EXPECT_EQ(loginButton()->isEnabled(), row.enabled);
    }
}

// Return with a field empty keeps the focus where it was pressed and sends nothing; with both filled it signs in.
TEST_F(AccountLoginPage, ReturnSignsInOnlyWithBothFields)
{
    loginPage();
    type(password(), QStringLiteral("pw"));
    QTest::keyClick(password(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(loginPage().focusWidget(), password());
    EXPECT_EQ(requestsOf(QStringLiteral("authorize")), 0);

    server.answerSuccess(QStringLiteral("authorize"), QJsonObject{{"access_token", "T-1"}});
    type(userName(), QStringLiteral("anna"));
    QTest::keyClick(userName(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return service->accountStatus() == AccountStatus::SignedIn; }));
    EXPECT_EQ(requestsOf(QStringLiteral("authorize")), 1);
    EXPECT_FALSE(loginPage().isEnabled()) << "the page is off while signed in";
}

// Each end of a password sign-in: its text, the fields' marks, and the page enabled again with the password
// emptied; a stalled or vanished service ends as no answer, without a hang.
TEST_F(AccountLoginPage, FailedSignInsShowTheirText)
{
    struct Row
    {
        char const* name;
        QJsonObject rule;
        QString shown;
        bool marks;
    } const rows[] = {
        {"wrong password",
         {{"command", "authorize"}, {"result", QJsonObject{{"status", "access_denied"}}}},
         kIncorrect,
         true},
        {"server down", {{"command", "authorize"}, {"reset", true}}, kNoServer, false},
        {"silent server", {{"command", "authorize"}, {"stall", true}}, kNoServer, false},
        {"malformed answer", {{"command", "authorize"}, {"text", "{\"result\": [tru"}}, kIncorrect, true},
        {"expired token on a password sign-in",
         {{"command", "authorize"}, {"result", QJsonObject{{"status", "error_token"}}}},
         QString(),
         false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        server.setScript(QJsonArray{row.rule});
        userName()->clear();
        type(userName(), QStringLiteral("anna"));
        type(password(), QStringLiteral("pw"));
        bool wasOff = false;
        QMetaObject::Connection const watch = QObject::connect(service, &core::facade::Service::accountStatusChanged,
                                                               [&] { wasOff = wasOff || !loginPage().isEnabled(); });
        click(loginButton());
        ASSERT_TRUE(waitUntil([this] { return loginPage().isEnabled(); }, 20000));
        QObject::disconnect(watch);
        EXPECT_TRUE(wasOff) << "off while the sign-in runs";
        EXPECT_EQ(service->accountStatus(), AccountStatus::SignedOut);
        EXPECT_TRUE(password()->text().isEmpty());
        EXPECT_EQ(userName()->text(), QStringLiteral("anna")) << "the last login name";
        EXPECT_EQ(errorText()->isVisibleTo(&loginPage()), !row.shown.isEmpty());
        if (!row.shown.isEmpty()) {
            EXPECT_EQ(errorText()->text(), row.shown);
            EXPECT_EQ(loginPage().focusWidget(), userName());
        }
        EXPECT_EQ(userName()->isError(), row.marks);
        EXPECT_EQ(password()->isError(), row.marks);
        // The next keystroke takes the text and the marks away.
        type(password(), QStringLiteral("x"));
        EXPECT_FALSE(errorText()->isVisibleTo(&loginPage()));
        EXPECT_FALSE(userName()->isError());
        password()->clear();
    }
}

// A social button asks for the tokens, opens the connect page with the login token, and the push service's
// "login_facebook" signs in with the stored token; a "login_twitter" without a Twitter token and a repeated message
// do nothing.
TEST_F(AccountLoginPage, SocialSignInThroughTheBrowserAndThePushMessage)
{
    server.setScript(QJsonArray{
        QJsonObject{{"command", "get_social_authorize_tokens"},
                    {"result", QJsonObject{{"status", "success"},
                                           {"data", QJsonObject{{"login_token", "L-1"}, {"token", "S-1"}}}}}},
        QJsonObject{
            {"command", "social_authorize"},
            {"result", QJsonObject{{"status", "success"},
                                   {"data", QJsonObject{{"access_token", "T-9"}, {"social_service", "facebook"}}}}}},
    });
    auto* const facebook = part<FlatButton>(loginPage(), "facebookButton");
    ASSERT_NE(facebook, nullptr);
    click(facebook);
    QString const connectPage = core::misc::urls::socialConnectPage(QStringLiteral("L-1"));
    ASSERT_TRUE(waitUntil([&] { return browser.opened().contains(connectPage); }));
    EXPECT_EQ(requestsOf(QStringLiteral("social_authorize")), 0) << "nothing before the user authorises";

    auto* const push = root->root->notificationClient();
    emit push->serviceNotification(QStringLiteral("login_twitter"));
    emit push->serviceNotification(QStringLiteral("LOGIN_FACEBOOK"));
    QApplication::processEvents();
    EXPECT_EQ(requestsOf(QStringLiteral("social_authorize")), 0) << "no Twitter token; the case differs";

    emit push->serviceNotification(QStringLiteral("login_facebook"));
    ASSERT_TRUE(waitUntil([this] { return service->accountStatus() == AccountStatus::SignedIn; }));
    ASSERT_GT(requestsOf(QStringLiteral("social_authorize")), 0);
    EXPECT_EQ(dataOf(QStringLiteral("social_authorize"))["token"].toString(), QStringLiteral("S-1"));

    emit push->serviceNotification(QStringLiteral("login_facebook"));
    QApplication::processEvents();
    EXPECT_EQ(requestsOf(QStringLiteral("social_authorize")), 1) << "the message is heard once";
}

// A token the service refuses as expired on a social sign-in shows the expired-session text; the token step's
// own failures show theirs without moving the focus.
TEST_F(AccountLoginPage, SocialErrorsShowTheirText)
{
    struct Row
    {
        char const* name;
        QJsonObject rule;
        QString shown;
    } const rows[] = {
        {"refused tokens",
         {{"command", "get_social_authorize_tokens"}, {"result", QJsonObject{{"status", "access_denied"}}}},
         kIncorrect},
        {"no answer", {{"command", "get_social_authorize_tokens"}, {"reset", true}}, kNoServer},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        server.setScript(QJsonArray{row.rule});
        click(part<FlatButton>(loginPage(), "googleButton"));
        ASSERT_TRUE(waitUntil([this] { return errorText()->isVisibleTo(&loginPage()); }, 20000));
        EXPECT_EQ(errorText()->text(), row.shown);
        EXPECT_TRUE(browser.opened().isEmpty());
    }

    // A stored Twitter token signs in at once; the service refuses it as expired.
    server.setScript(QJsonArray{
        QJsonObject{{"command", "get_social_authorize_tokens"},
                    {"result", QJsonObject{{"status", "success"},
                                           {"data", QJsonObject{{"login_token", "L-2"}, {"token", "S-2"}}}}}},
        QJsonObject{{"command", "social_authorize"}, {"result", QJsonObject{{"status", "error_token"}}}},
    });
    auto* const twitter = part<FlatButton>(loginPage(), "twitterButton");
    click(twitter);
    ASSERT_TRUE(waitUntil([this] { return !browser.opened().isEmpty(); }));
    ASSERT_TRUE(service->hasSocialToken(core::facade::SocialNetwork::Twitter));
    server.clearRequests();
    click(twitter);
    ASSERT_TRUE(waitUntil([this] { return errorText()->isVisibleTo(&loginPage()); }, 20000));
    EXPECT_EQ(requestsOf(QStringLiteral("get_social_authorize_tokens")), 0) << "the stored token is used";
    EXPECT_EQ(errorText()->text(), kExpired);
    EXPECT_TRUE(userName()->isError());
}

// "Forgot password?" opens the recovery page of the web site.
TEST_F(AccountLoginPage, RecoveryLinkOpensTheRecoveryPage)
{
    click(part<FlatButton>(loginPage(), "recoveryLink"));
    EXPECT_TRUE(waitUntil([this] { return browser.opened() == QStringList{core::misc::urls::webAccountRecovery()}; }));
}

// After a failed and a successful sign-in, the password is in no file of the home folder (logs, settings store,
// pictures) and was not written on the standard streams.
TEST_F(AccountLoginPage, ThePasswordReachesOnlyTheRequest)
{
    QByteArray const secret("Zq7-secret-Passw0rd");
    QString const streams = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("streams.txt"));
    test_support::CapturedStreams captured(streams);
    ASSERT_TRUE(captured.isValid());

    server.answer(QStringLiteral("authorize"), QJsonObject{{"status", "access_denied"}}, 1);
    type(userName(), QStringLiteral("anna"));
    type(password(), QString::fromLatin1(secret));
    click(loginButton());
    bool const failed = waitUntil([this] { return errorText()->isVisibleTo(&loginPage()); });
    signIn(QStringLiteral("anna"), QString::fromLatin1(secret));
    test_support::keepPicture(loginPage().grab().toImage(), QStringLiteral("login_signed_in_password_check"));
    login.reset();
    root.reset();

    captured.restore();
    ASSERT_TRUE(failed);

    bool sent = false;
    for (auto const& request : server.requests())
        sent = sent || request.body.contains(secret);
    EXPECT_TRUE(sent) << "the request carries it";
    EXPECT_EQ(filesHolding(qEnvironmentVariable("HOME"), secret), QStringList());
    EXPECT_EQ(filesHolding(qEnvironmentVariable("VEZMORA_SHARED_HOME"), secret), QStringList());
    EXPECT_EQ(filesHolding(qEnvironmentVariable("VZ_TEST_PICTURES"), secret), QStringList());
}

} // namespace account_pages_test
