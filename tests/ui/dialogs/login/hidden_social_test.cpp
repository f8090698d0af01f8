// The login form of a build whose hidden features name "hide-social-login".

#include "tests/ui/dialogs/login/login_fixture.h"

#include <QLayout>

namespace login_test {

using LoginHiddenSocial = LoginTest;

// No social button exists and the form sits straight above the sign-up link; the status rule and the theme skip the
// missing buttons.
TEST_F(LoginHiddenSocial, LeavesNoSocialButtons)
{
    for (char const* name : {"facebookButton", "twitterButton", "googleButton", "ssoButton"})
        EXPECT_EQ(part<FlatButton>(widget(), name), nullptr) << name;
    EXPECT_EQ(widget().findChildren<QGridLayout*>().size(), 0);
    server.setScript(QJsonArray{
        QJsonObject{{"command", "authorize"}, {"delay", 0.3}, {"result", successWithToken(QStringLiteral("T-1"))}}});
    type(userName(), QStringLiteral("anna"));
    type(password(), QStringLiteral("pw"));
    click(loginButton());
    EXPECT_FALSE(loginButton()->isEnabled());
    ASSERT_TRUE(waitUntil([this] { return signedIn(); }));
}

} // namespace login_test
