#include "tests/support/web_api_server.h"
#include "tests/ui/settings/views/views_fixture.h"

#include <QSignalSpy>

namespace settings_views_test {

namespace {

QJsonObject twoDevices()
{
    return {{"my_device", account_pages_test::deviceRecord("Studio", "D-1", "mac")},
            {"devices", QJsonArray{account_pages_test::deviceRecord("Pixel", "D-2", "android")}}};
}

} // namespace

// Signed out the view shows the login page; a sign-in through it turns the view to the devices page, whose list is
// asked for, with Logout in the header; Logout turns it back.
TEST_F(SettingsViews, AccountFollowsTheSignIn)
{
    server.answerSuccess(QStringLiteral("get_device_list"), twoDevices());
    auto& view = accountView();
    QWidget* const login = view.findChild<QWidget*>(QStringLiteral("loginPage"));
    QWidget* const devicesFace = view.findChild<QWidget*>(QStringLiteral("devicesFace"));
    ASSERT_TRUE(login && devicesFace);
    EXPECT_TRUE(login->isVisibleTo(&view));
    EXPECT_FALSE(devicesFace->isVisibleTo(&view));
    EXPECT_FALSE(view.logoutButton()->isVisibleTo(frame.get()));

    server.answerSuccess(QStringLiteral("authorize"), QJsonObject{{"access_token", "T-1"}});
    type(view.findChild<LineEdit*>(QStringLiteral("userNameField")), QStringLiteral("anna"));
    type(view.findChild<LineEdit*>(QStringLiteral("passwordField")), QStringLiteral("pw"));
    click(view.findChild<FlatButton*>(QStringLiteral("loginButton")));
    ASSERT_TRUE(waitUntil([&] { return devicesFace->isVisibleTo(&view); }));
    EXPECT_FALSE(login->isVisibleTo(&view));
    EXPECT_TRUE(view.logoutButton()->isVisibleTo(frame.get()));
    EXPECT_TRUE(waitUntil([&] { return requestsOf(QStringLiteral("get_device_list")) == 1; }))
        << "signed in, the view asks for the device list";

    click(view.logoutButton());
    ASSERT_TRUE(waitUntil([&] { return login->isVisibleTo(&view); }));
    EXPECT_FALSE(devicesFace->isVisibleTo(&view));
    EXPECT_FALSE(view.logoutButton()->isVisibleTo(frame.get()));
}

// A view made while signed in opens on the devices page and asks for the list at once; a language change asks again.
TEST_F(SettingsViews, AccountStartedSignedInAsksForTheDevices)
{
    server.answerSuccess(QStringLiteral("get_device_list"), twoDevices());
    ASSERT_NO_FATAL_FAILURE(signIn());
    int const before = requestsOf(QStringLiteral("get_device_list"));
    auto& view = accountView();
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("devicesFace"))->isVisibleTo(&view));
    EXPECT_TRUE(view.logoutButton()->isVisibleTo(frame.get()));
    EXPECT_TRUE(waitUntil([&] { return requestsOf(QStringLiteral("get_device_list")) > before; }));
    // The next ask goes out once the first answer is in.
    auto* const refresh = view.findChild<FlatButton*>(QStringLiteral("refreshLink"));
    ASSERT_TRUE(waitUntil([&] { return refresh->isEnabled(); }));
    int const shown = requestsOf(QStringLiteral("get_device_list"));
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&view, &change);
    EXPECT_TRUE(waitUntil([&] { return requestsOf(QStringLiteral("get_device_list")) > shown; }));
}

// The header's Back asks the page to leave the view in either face.
TEST_F(SettingsViews, AccountBackLeavesInEitherFace)
{
    auto& view = accountView();
    QSignalSpy back(&view, &ui::settings::ViewWidget::backRequested);
    click(frame->header()->backButton());
    EXPECT_EQ(back.count(), 1);
    server.answerSuccess(QStringLiteral("get_device_list"), twoDevices());
    ASSERT_NO_FATAL_FAILURE(signIn());
    click(frame->header()->backButton());
    EXPECT_EQ(back.count(), 2);
}

} // namespace settings_views_test
