#include "tests/support/test_main.h"
#include "tests/ui/main/account_widget/account_widget_fixture.h"

#include <QSignalSpy>
#include <QTest>

VZ_USE_TEST_MAIN(interface_application);

namespace account_widget_test {

// Signed out: the "Login to Vezmora" face, whose click the control reports.
TEST_F(AccountControl, SignedOutShowsTheLoginFace)
{
    auto& control = makeWidget();
    EXPECT_TRUE(showsLogin());
    EXPECT_FALSE(showsAccount());
    auto* const button = loginFace()->findChild<ui::controls::FlatButton*>(QStringLiteral("loginButton"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Login to Vezmora"));
    QSignalSpy clicks(&control, &AccountWidget::clicked);
    click(button);
    EXPECT_EQ(clicks.count(), 1);
}

// Signed in, the name is the account's first name, else the last login name; the button's click is reported too;
// signing out turns back to the login face at once.
TEST_F(AccountControl, SignedInShowsTheFirstNameElseTheLastLoginName)
{
    struct Case
    {
        char const* name;
        QString firstName; // null: no contact list answer
        QString shown;
    } const cases[] = {
        {"first name", QStringLiteral("Ann"), QStringLiteral("Ann")},
        {"empty first name", QStringLiteral(""), QStringLiteral("ann@example.com")},
        {"no own record", QString(), QStringLiteral("ann@example.com")},
        {"markup in the name", QStringLiteral("<b>Ann</b>"), QStringLiteral("<b>Ann</b>")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        script(c.firstName);
        auto& control = makeWidget();
        ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("ann@example.com")));
        ASSERT_TRUE(waitUntil([&] { return showsAccount(); }));
        EXPECT_FALSE(showsLogin());
        EXPECT_TRUE(waitUntil([&] { return accountButton()->text() == c.shown; }))
            << accountButton()->text().toStdString();
        QSignalSpy clicks(&control, &AccountWidget::clicked);
        click(accountButton());
        EXPECT_EQ(clicks.count(), 1);

        ASSERT_TRUE(service->signOut());
        ASSERT_TRUE(waitUntil([&] { return service->accountStatus() == AccountStatus::SignedOut; }));
        EXPECT_TRUE(showsLogin()) << "at once";
        EXPECT_FALSE(showsAccount());
    }
}

// A control made while signed in opens on the account button.
TEST_F(AccountControl, MadeWhileSignedIn)
{
    script(QStringLiteral("Ann"));
    ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("ann@example.com")));
    ASSERT_TRUE(waitUntil([&] { return root->facades.messaging().myContact().firstName() == QStringLiteral("Ann"); }));
    makeWidget();
    EXPECT_TRUE(showsAccount());
    EXPECT_EQ(accountButton()->text(), QStringLiteral("Ann"));
}

} // namespace account_widget_test
