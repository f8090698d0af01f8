// The sign-in page of a build whose hidden features name "hide-social-login".

#include "tests/ui/settings/account/account_pages_fixture.h"

#include <QLayout>

namespace account_pages_test {

using AccountHiddenSocialLogin = AccountPages;

// The build's "hide-social-login": no social block, the user-name field first.
TEST_F(AccountHiddenSocialLogin, LeavesNoSocialBlock)
{
    LoginPage& page = loginPage();
    for (char const* name : {"facebookButton", "twitterButton", "googleButton"})
        EXPECT_EQ(part<FlatButton>(page, name), nullptr) << name;
    EXPECT_FALSE(part<PlainText>(page, "header")->isVisibleTo(&page));
    ASSERT_NE(page.layout(), nullptr);
    EXPECT_EQ(page.layout()->itemAt(0)->widget(), userName());
    page.retranslateUI();
    EXPECT_EQ(loginButton()->text(), QStringLiteral("Login"));
}

} // namespace account_pages_test
