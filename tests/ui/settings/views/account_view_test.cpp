#include "libcore/misc/urls.h"
#include "libcore/network/web/delay_filter.h"
#include "tests/libcore/network/web/notification/push_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/web_api_server.h"
#include "tests/ui/settings/views/views_fixture.h"

#include <QSignalSpy>

#include <algorithm>
#include <fstream>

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
    // Both answers at once: each shortcut of the stand-in replaces its whole script.
    server.setScript(QJsonArray{
        QJsonObject{{"command", "authorize"},
                    {"result", QJsonObject{{"status", "success"}, {"data", QJsonObject{{"access_token", "T-1"}}}}}},
        QJsonObject{{"command", "get_device_list"},
                    {"result", QJsonObject{{"status", "success"}, {"data", twoDevices()}}}},
    });
    auto& view = accountView();
    QWidget* const login = view.findChild<QWidget*>(QStringLiteral("loginPage"));
    QWidget* const devicesFace = view.findChild<QWidget*>(QStringLiteral("devicesFace"));
    ASSERT_TRUE(login && devicesFace);
    EXPECT_TRUE(login->isVisibleTo(&view));
    EXPECT_FALSE(devicesFace->isVisibleTo(&view));
    EXPECT_FALSE(view.logoutButton()->isVisibleTo(frame.get()));

    type(view.findChild<LineEdit*>(QStringLiteral("userNameField")), QStringLiteral("anna"));
    type(view.findChild<LineEdit*>(QStringLiteral("passwordField")), QStringLiteral("pw"));
    click(view.findChild<FlatButton*>(QStringLiteral("loginButton")));
    ASSERT_TRUE(waitUntil([&] { return devicesFace->isVisibleTo(&view); }));
    EXPECT_FALSE(login->isVisibleTo(&view));
    EXPECT_TRUE(view.logoutButton()->isVisibleTo(frame.get()));
    EXPECT_TRUE(waitUntil([&] { return requestsOf(QStringLiteral("get_device_list")) == 1; }))
        << "signed in, the view asks for the device list";
    // The answer's devices become the page's rows, this computer's first.
    ASSERT_TRUE(waitUntil([&] { return devicesFace->findChildren<account_pages_test::Item*>().size() == 2; }))
        << devicesFace->findChildren<account_pages_test::Item*>().size() << " rows";
    QStringList names;
    for (PlainText* const text : devicesFace->findChildren<PlainText*>())
        if (text->isVisibleTo(&view) &&
            (text->text().startsWith(QStringLiteral("Studio")) || text->text().startsWith(QStringLiteral("Pixel"))))
            names << text->text();
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("Pixel"), QStringLiteral("Studio")}));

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

// The Account view signed in through a social network as a person does it: the button opens the connect page in
// the browser, the push service (the push stand-in, reached at the address the web API's token record gives) then
// sends "login_facebook", and the view turns to the devices page.
class SettingsViewsWithPush : public SettingsViews
{
protected:
    void SetUp() override
    {
        // The push client connects at once instead of after its start-up wait; its other waits are cut short.
        core::network::web::setDelayFilter(
            [](char const* what, int ms) { return std::string(what) == "push handshake" ? ms : std::min(ms, 20); });
        QJsonArray const rules{
            QJsonObject{{"command", "get_hmac_token"},
                        {"result", QJsonObject{{"status", "success"},
                                               {"data", QJsonObject{{"url", push.url()},
                                                                    {"token", "PUSH-RECORD-1"},
                                                                    {"exp_time", "2031-01-01T00:00:00Z"},
                                                                    {"uid", "u-1"}}}}}},
            QJsonObject{{"command", "get_social_authorize_tokens"},
                        {"result", QJsonObject{{"status", "success"},
                                               {"data", QJsonObject{{"login_token", "L-1"}, {"token", "S-1"}}}}}},
            QJsonObject{{"command", "social_authorize"},
                        {"result",
                         QJsonObject{{"status", "success"},
                                     {"data", QJsonObject{{"access_token", "T-9"}, {"social_service", "facebook"}}}}}},
            QJsonObject{{"command", "get_device_list"},
                        {"result", QJsonObject{{"status", "success"}, {"data", twoDevices()}}}},
        };
        server.setScript(rules);
        // Once the client has sent its record, the message waits for the test to say that the page was opened.
        QJsonArray const steps{
            QJsonObject{{"wait_text", 1}},
            QJsonObject{{"wait_file", QString::fromStdString(openedMark())}},
            QJsonObject{{"send", QJsonObject{{"type", "service"}, {"command", "login_facebook"}}}},
        };
        push.setScript(QJsonObject{{"default", QJsonObject{{"steps", steps}}}});
        SettingsViews::SetUp();
    }

    void TearDown() override
    {
        SettingsViews::TearDown();
        core::network::web::setDelayFilter({});
    }

    std::string openedMark() const { return marks.str() + "/opened"; }

    test_support::TempFolder marks;
    test_support::PushServer push;
};

TEST_F(SettingsViewsWithPush, APushedFacebookLoginSignsInAndShowsTheDevices)
{
    auto& view = accountView();
    QWidget* const devicesFace = view.findChild<QWidget*>(QStringLiteral("devicesFace"));
    ASSERT_NE(devicesFace, nullptr);
    ASSERT_TRUE(waitUntil([&] { return push.count(QStringLiteral("text")) >= 1; }, 20000))
        << "the push client never reached the push stand-in";

    auto* const facebook = view.findChild<FlatButton*>(QStringLiteral("facebookButton"));
    ASSERT_NE(facebook, nullptr);
    click(facebook);
    QString const connectPage = core::misc::urls::socialConnectPage(QStringLiteral("L-1"));
    ASSERT_TRUE(waitUntil([&] { return browser.opened().contains(connectPage); })) << "no connect page opened";
    EXPECT_EQ(requestsOf(QStringLiteral("social_authorize")), 0) << "nothing before the push message";
    std::ofstream(openedMark()) << "1";

    ASSERT_TRUE(waitUntil([this] { return service->accountStatus() == AccountStatus::SignedIn; }, 20000))
        << "the pushed message did not sign in";
    EXPECT_EQ(requestsOf(QStringLiteral("social_authorize")), 1);
    ASSERT_TRUE(waitUntil([&] { return devicesFace->isVisibleTo(&view); }));
    EXPECT_TRUE(waitUntil([&] { return devicesFace->findChildren<account_pages_test::Item*>().size() == 2; }));
}

} // namespace settings_views_test
