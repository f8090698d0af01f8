// The login form against the web API stand-in: the text each failed sign-in shows and how typing clears it, what
// Enter sends, the frozen form while signing in, what the fields keep of odd input, and the browser sign-in through
// a social network with the push service's message.

#include "libcore/misc/urls.h"
#include "tests/ui/dialogs/login/login_fixture.h"

#include <QClipboard>
#include <QSignalSpy>

namespace login_test {

using LoginWidgetTest = LoginTest;

// What the form says, and the password hidden as it is typed.
TEST_F(LoginWidgetTest, ShowsItsTexts)
{
    struct Row
    {
        char const* name;
        char const* text;
    } const buttons[] = {
        {"loginButton", "Log in"},      {"recoverLink", "Forgot password?"}, {"registerLink", "Create one now!"},
        {"facebookButton", "Facebook"}, {"twitterButton", "Twitter"},        {"googleButton", "Google"},
        {"ssoButton", "SSO"},
    };
    for (Row const& row : buttons)
        EXPECT_EQ(part<FlatButton>(widget(), row.name)->text(), QLatin1String(row.text)) << row.name;
    EXPECT_EQ(part<PlainText>(widget(), "noAccountText")->text(), QStringLiteral("Don't have an account yet?"));
    EXPECT_EQ(userName()->placeholderText(), QStringLiteral("Email or username"));
    EXPECT_EQ(password()->placeholderText(), QStringLiteral("Enter your password"));
    EXPECT_EQ(password()->echoMode(), ui::controls::EchoMode::Password);
    EXPECT_FALSE(errorShown());
}

// Each failed sign-in: its text, both fields marked, the focus in the password field and the form usable again; the
// next keystroke takes it all away. Broken, late, huge and ill-typed answers end without a hang.
TEST_F(LoginWidgetTest, FailedSignInsShowTheirText)
{
    struct Row
    {
        char const* name;
        QJsonObject rule;
        QString shown;
    } const rows[] = {
        {"wrong password", {{"result", QJsonObject{{"status", "access_denied"}}}}, kIncorrect},
        {"expired session", {{"result", QJsonObject{{"status", "error_token"}}}}, kExpired},
        {"not authorised", {{"result", QJsonObject{{"status", "not_authorized"}}}}, QStringLiteral("Server error: 11")},
        {"connection reset", {{"reset", true}}, kNoServer},
        {"past the time-out", {{"stall", true}}, kNoServer},
        {"HTTP 500", {{"status", 500}, {"text", "<html><b>oops</b></html>"}}, kNoServer},
        {"64 MiB answer", {{"size", 64 * 1024 * 1024}}, kNoServer},
        {"not JSON", {{"text", "<b>hello</b>"}}, QStringLiteral("Server error: 10")},
        {"token of the wrong type",
         {{"result", QJsonObject{{"status", "success"}, {"data", QJsonObject{{"access_token", 5}}}}}},
         QStringLiteral("Server error: 10")},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        QJsonObject rule = row.rule;
        rule["command"] = "authorize";
        server.setScript(QJsonArray{rule});
        userName()->clear();
        password()->clear();
        type(userName(), QStringLiteral("anna"));
        type(password(), QStringLiteral("pw"));
        click(loginButton());
        ASSERT_TRUE(waitUntil([this] { return errorShown() && loginButton()->isEnabled(); }, 20000));
        EXPECT_FALSE(signedIn());
        if (!row.shown.isEmpty())
            EXPECT_EQ(shownError(), row.shown);
        else
            EXPECT_TRUE(shownError().startsWith(QLatin1String("Server error: ")) || shownError() == kNoServer ||
                        shownError() == kIncorrect)
                << shownError().toStdString();
        EXPECT_FALSE(shownError().contains(QLatin1String("<b>"))) << "nothing of the answer is shown";
        EXPECT_TRUE(userName()->isError());
        EXPECT_TRUE(password()->isError());
        EXPECT_EQ(widget().focusWidget(), password());
        type(password(), QStringLiteral("x"));
        EXPECT_FALSE(errorShown());
        EXPECT_FALSE(userName()->isError());
        EXPECT_FALSE(password()->isError());
    }
}

// Enter with either field empty sends nothing and keeps the focus where it was pressed; with both it signs in.
TEST_F(LoginWidgetTest, EnterNeedsBothFields)
{
    server.answer(QStringLiteral("authorize"), successWithToken(QStringLiteral("T-1")));
    struct Row
    {
        char const* name;
        char const* password;
        bool inPassword;
    } const rows[] = {
        {"anna", "", false},
        {"", "pw", true},
        {"", "", false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.name) + "/" + row.password);
        userName()->clear();
        password()->clear();
        type(userName(), QString::fromLatin1(row.name));
        type(password(), QString::fromLatin1(row.password));
        LineEdit* const field = row.inPassword ? password() : userName();
        field->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(widget().focusWidget(), field);
    }
    EXPECT_TRUE(server.waitForRequests(0));
    EXPECT_EQ(requestsOf(QStringLiteral("authorize")), 0);

    QSignalSpy complete(&widget(), &LoginWidget::loginComplete);
    type(password(), QStringLiteral("pw"));
    type(userName(), QStringLiteral("anna"));
    QTest::keyClick(userName(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return complete.count() == 1; }));
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(requestsOf(QStringLiteral("authorize")), 1);
}

// While the sign-in runs every control is off but the single-sign-on button, and a second "Log in" sends nothing;
// success reports once.
TEST_F(LoginWidgetTest, FrozenWhileSigningIn)
{
    server.setScript(QJsonArray{
        QJsonObject{{"command", "authorize"}, {"delay", 1.0}, {"result", successWithToken(QStringLiteral("T-1"))}}});
    QSignalSpy complete(&widget(), &LoginWidget::loginComplete);
    type(userName(), QStringLiteral("anna"));
    type(password(), QStringLiteral("pw"));
    click(loginButton());
    ASSERT_EQ(service->accountStatus(), AccountStatus::SigningIn);
    for (char const* name : {"userNameEdit", "passwordEdit", "loginButton", "recoverLink", "registerLink",
                             "noAccountText", "facebookButton", "twitterButton", "googleButton"}) {
        auto* const control = part<QWidget>(widget(), name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_FALSE(control->isEnabled()) << name;
    }
    EXPECT_TRUE(part<QWidget>(widget(), "ssoButton")->isEnabled());
    widget().clickLoginButton();
    QTest::keyClick(password(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return complete.count() == 1; }));
    EXPECT_EQ(requestsOf(QStringLiteral("authorize")), 1);
    EXPECT_FALSE(loginButton()->isEnabled()) << "signed in: the form stays off";
}

// A paste of 10 KB keeps its first 100 characters; spaces and a pasted NUL go out as typed.
TEST_F(LoginWidgetTest, FieldsKeepWhatIsTypedWithinTheirLimit)
{
    server.answer(QStringLiteral("authorize"), QJsonObject{{"status", "access_denied"}});
    auto const paste = [](LineEdit* field, QString const& text) {
        QApplication::clipboard()->setText(text);
        field->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
    };
    QString const longName = QStringLiteral("x") + QString(10 * 1024, QLatin1Char('a'));
    paste(userName(), longName);
    EXPECT_EQ(userName()->text(), longName.left(100)) << "a 10 KB paste keeps 100 characters";
    paste(password(), longName);
    EXPECT_EQ(password()->text(), longName.left(100));
    paste(password(), QStringLiteral("more"));
    EXPECT_EQ(password()->text().size(), 100) << "a full field takes nothing";

    QString const name = QStringLiteral(" an") + QChar(0) + QStringLiteral("na ");
    QString const secret = QStringLiteral("  p w ");
    userName()->clear();
    password()->clear();
    paste(userName(), name);
    paste(password(), secret);
    EXPECT_EQ(userName()->text(), name);
    click(loginButton());
    ASSERT_TRUE(waitUntil([this] { return errorShown(); }));
    QJsonObject const data = dataOf(QStringLiteral("authorize"));
    EXPECT_EQ(data["login"].toString(), name);
    EXPECT_EQ(data["password"].toString(), secret);
}

// A remembered user name fills its field and sends the focus to the password; without one it goes to the name.
TEST_F(LoginWidgetTest, FocusFollowsTheRememberedName)
{
    EXPECT_TRUE(userName()->text().isEmpty());
    ASSERT_TRUE(waitUntil([this] { return widget().focusWidget() == userName(); }));

    server.answer(QStringLiteral("authorize"), successWithToken(QStringLiteral("T-1")));
    type(userName(), QStringLiteral("anna"));
    type(password(), QStringLiteral("pw"));
    click(loginButton());
    ASSERT_TRUE(waitUntil([this] { return signedIn(); }));
    ASSERT_TRUE(service->signOut());
    ASSERT_TRUE(waitUntil([this] { return service->accountStatus() == AccountStatus::SignedOut; }));
    login.reset();
    EXPECT_EQ(userName()->text(), QStringLiteral("anna"));
    ASSERT_TRUE(waitUntil([this] { return widget().focusWidget() == password(); }));
}

// A social button asks for the tokens and opens the connect page with the login token; only the exact push message of
// that network signs in, once, also among unknown, capitalised, huge and many messages. A network whose token is
// already held signs in at once and opens no browser.
TEST_F(LoginWidgetTest, SocialSignInThroughTheBrowserAndThePushMessage)
{
    auto const tokens = [](char const* login, char const* token) {
        return QJsonObject{{"command", "get_social_authorize_tokens"},
                           {"times", 1},
                           {"result", QJsonObject{{"status", "success"},
                                                  {"data", QJsonObject{{"login_token", login}, {"token", token}}}}}};
    };
    QJsonObject const signIn{
        {"command", "social_authorize"},
        {"result", QJsonObject{{"status", "success"}, {"data", QJsonObject{{"access_token", "T-9"}}}}}};
    server.setScript(QJsonArray{tokens("L-1 &x", "S-1"), tokens("L-2", "S-2"), signIn});
    QSignalSpy complete(&widget(), &LoginWidget::loginComplete);
    auto* const push = root->root->notificationClient();
    ASSERT_NE(push, nullptr);

    click(part<FlatButton>(widget(), "twitterButton"));
    QString const connectPage = core::misc::urls::socialConnectPage(QStringLiteral("L-1 &x"));
    ASSERT_TRUE(waitUntil([&] { return browser.opened() == QStringList{connectPage}; }));
    EXPECT_TRUE(loginButton()->isEnabled()) << "the form stays usable while the user is on the page";

    emit push->serviceNotification(QStringLiteral("login_facebook")); // no Facebook token
    emit push->serviceNotification(QStringLiteral("LOGIN_TWITTER"));
    emit push->serviceNotification(QStringLiteral("login_twitter "));
    emit push->serviceNotification(QString(1024 * 1024, QLatin1Char('x')));
    for (int i = 0; i < 200; ++i)
        emit push->serviceNotification(QStringLiteral("unknown_%1").arg(i));
    QApplication::processEvents();
    EXPECT_EQ(requestsOf(QStringLiteral("social_authorize")), 0);

    for (int i = 0; i < 200; ++i)
        emit push->serviceNotification(QStringLiteral("login_twitter"));
    ASSERT_TRUE(waitUntil([&] { return complete.count() == 1; }));
    EXPECT_EQ(requestsOf(QStringLiteral("social_authorize")), 1) << "the first message signs in, the rest are ignored";
    EXPECT_EQ(dataOf(QStringLiteral("social_authorize"))["token"].toString(), QStringLiteral("S-1"));

    // Signing out drops the tokens: Google's comes from the page again, and a second click uses the held token.
    ASSERT_TRUE(service->signOut());
    ASSERT_TRUE(waitUntil([this] { return service->accountStatus() == AccountStatus::SignedOut; }));
    click(part<FlatButton>(widget(), "googleButton"));
    ASSERT_TRUE(waitUntil([&] { return browser.opened().size() == 2; }));
    server.clearRequests();
    test_support::FakeBrowser const freshList;
    click(part<FlatButton>(widget(), "googleButton"));
    ASSERT_TRUE(waitUntil([&] { return complete.count() == 2; }));
    EXPECT_EQ(requestsOf(QStringLiteral("get_social_authorize_tokens")), 0);
    EXPECT_EQ(dataOf(QStringLiteral("social_authorize"))["token"].toString(), QStringLiteral("S-2"));
    EXPECT_TRUE(browser.opened().isEmpty());
    emit push->serviceNotification(QStringLiteral("login_googleplus"));
    QApplication::processEvents();
    EXPECT_EQ(requestsOf(QStringLiteral("social_authorize")), 1) << "no longer listening";
}

// The token step's failures show their texts and open no browser.
TEST_F(LoginWidgetTest, SocialTokenFailuresShowTheirText)
{
    struct Row
    {
        char const* name;
        QJsonObject rule;
        QString shown;
    } const rows[] = {
        {"refused", {{"result", QJsonObject{{"status", "access_denied"}}}}, kIncorrect},
        {"no answer", {{"reset", true}}, kNoServer},
        {"not authorised", {{"result", QJsonObject{{"status", "not_authorized"}}}}, QStringLiteral("Server error: 11")},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        QJsonObject rule = row.rule;
        rule["command"] = "get_social_authorize_tokens";
        server.setScript(QJsonArray{rule});
        click(part<FlatButton>(widget(), "googleButton"));
        ASSERT_TRUE(waitUntil([this] { return errorShown(); }, 20000));
        EXPECT_EQ(shownError(), row.shown);
        EXPECT_TRUE(browser.opened().isEmpty());
        click(part<FlatButton>(widget(), "ssoButton"));
        EXPECT_FALSE(errorShown()) << "the single-sign-on button clears the text";
    }
}

// "Forgot password?" opens the recovery page; "Create one now!" asks for the sign-up once and remembers it.
TEST_F(LoginWidgetTest, LinksOpenRecoveryAndAskForSignUp)
{
    click(part<FlatButton>(widget(), "recoverLink"));
    EXPECT_TRUE(waitUntil([this] { return browser.opened() == QStringList{core::misc::urls::webAccountRecovery()}; }));
    QSignalSpy signUp(&widget(), &LoginWidget::showSignUp);
    EXPECT_FALSE(widget().needShowSignUp());
    click(part<FlatButton>(widget(), "registerLink"));
    EXPECT_EQ(signUp.count(), 1);
    EXPECT_TRUE(widget().needShowSignUp());
}

} // namespace login_test
